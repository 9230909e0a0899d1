#pragma once

#include "model/FolderNameIndex.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarnel {

// Where the tile pictures are read from. Paths are formed as the fixed Windows folder texts
// followed by the file name; elsewhere "c:\EAW_tailes" stands for a real folder on this machine.
class TilePictureSet {
public:
    static constexpr std::string_view root_text = "c:\\EAW_tailes";
    static constexpr std::string_view thumbnail_folder = "c:\\EAW_tailes\\gif32\\";
    static constexpr std::string_view tile_folder = "c:\\EAW_tailes\\gif64\\";

    // root: the folder that "c:\EAW_tailes" maps to; empty keeps the texts as they stand.
    explicit TilePictureSet(std::filesystem::path root = {});

    // The first existing folder of the candidates; the last one when none exists.
    static TilePictureSet first_existing(const std::vector<std::filesystem::path>& candidates);
    // This platform's choice. On Windows the texts themselves where c:\EAW_tailes exists, else
    // the set beside the executable. Elsewhere the Wine C: drive's EAW_tailes ($WINEPREFIX's, then
    // ~/.wine's), then the set bundled beside the executable, then the installed one: first where
    // it lies from the executable's folder (../share/quarnel/EAW_tailes), then at the install
    // prefix the build was made for.
    static TilePictureSet for_this_system(const std::filesystem::path& executable_dir);

    // The full path texts, folder text followed directly by the name.
    static std::string thumbnail_path(int element);
    static std::string tile_path(std::string_view picture);

    // The local file that a full path text names. Names are matched without regard to letter
    // case, since tile sets come from Windows; a name that matches nothing is kept as formed.
    // Each folder is listed once and again only when it changes (FolderNameIndex).
    std::filesystem::path resolve(std::string_view path_text) const;
    // The local files of many path texts at once, each folder on the way looked at once for all.
    std::vector<std::filesystem::path> resolve_all(const std::vector<std::string>& path_texts) const;

    std::filesystem::path thumbnail_file(int element) const { return resolve(thumbnail_path(element)); }
    std::filesystem::path tile_file(std::string_view picture) const { return resolve(tile_path(picture)); }

    const std::filesystem::path& root() const { return root_; }

    // How many folder listings the lookups have taken so far, over all folders.
    int folder_listings() const;

private:
    // A folder text as this look found it: the local folder and its index.
    struct FolderInLook {
        std::string text;
        std::filesystem::path folder;
        FolderNameIndex* index = nullptr;
    };

    std::filesystem::path resolve_in_look(std::string_view path_text) const;
    // The local folder of a folder text below the root, such as "\gif64", walked once a look.
    const FolderInLook& folder_in_look(std::string_view folder_text) const;
    FolderNameIndex& index_of(const std::filesystem::path& folder) const;
    std::filesystem::path child_ignoring_case(const std::filesystem::path& folder, FolderNameIndex& index,
                                              std::string_view name) const;

    std::filesystem::path root_;
    // The folders met on the way to the pictures; what a lookup learns, not what the set is.
    mutable std::map<std::filesystem::path, FolderNameIndex> folders_;
    mutable std::uint64_t look_ = 0;
    // The folder texts already found in the current look: the 25 tiles of a zoom step share one,
    // and walking it for each would cost more than the rest of their lookup.
    mutable std::vector<FolderInLook> folders_in_look_;
    mutable std::uint64_t folders_look_ = 0;
    // The local files found for path texts, kept while no folder's index has changed since: the
    // zoomed editor asks for the same 25 names again at every step. Kept as their text: a path
    // holds each of its parts besides, ten times the text, for every tile of the set.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    mutable std::unordered_map<std::string, std::filesystem::path::string_type, TextHash, std::equal_to<>> resolved_;
    mutable std::uint64_t resolved_generations_ = 0;  // the indexes' generations, summed, when kept
};

}  // namespace quarnel
