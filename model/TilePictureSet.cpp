#include "model/TilePictureSet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace quarnel {

namespace fs = std::filesystem;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads b for as long as a lasts. The casts matter
    // too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

}  // namespace

TilePictureSet::TilePictureSet(fs::path root) : root_(std::move(root)) {}

TilePictureSet TilePictureSet::first_existing(const std::vector<fs::path>& candidates)
{
    // The error code keeps is_directory from throwing, so a candidate that cannot be examined
    // counts as missing.
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec))
            return TilePictureSet(c);
    // An empty list gives an empty root, with which resolve leaves the texts unmapped.
    return TilePictureSet(candidates.empty() ? fs::path{} : candidates.back());
}

TilePictureSet TilePictureSet::for_this_system(const fs::path& executable_dir)
{
#ifdef _WIN32
    // The game's own folder where it is; otherwise the set the program came with.
    std::error_code ec;
    const fs::path beside = executable_dir / "EAW_tailes";
    if (!fs::is_directory(fs::path(std::string(root_text)), ec) && fs::is_directory(beside, ec))
        return TilePictureSet(beside);
    return TilePictureSet();
#else
    std::vector<fs::path> candidates;
    // A Wine C: drive: the prefix Wine is told to use, then its default one.
    for (const auto& [variable, prefix] : {std::pair{"WINEPREFIX", ""}, std::pair{"HOME", ".wine"}})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            candidates.push_back(fs::path(value) / prefix / "drive_c" / "EAW_tailes");
    candidates.push_back(executable_dir / "EAW_tailes");
#ifdef QUARNEL_TILESET_FROM_EXECUTABLE
    // The installed set where it lies from the installed executable (bin/../share/...), so that an
    // installed tree keeps working wherever it is put: a package, an unpacked one, another prefix.
    candidates.push_back((executable_dir / QUARNEL_TILESET_FROM_EXECUTABLE).lexically_normal());
#endif
#ifdef QUARNEL_INSTALL_TILESET_DIR
    candidates.push_back(fs::path(QUARNEL_INSTALL_TILESET_DIR));
#endif
    return first_existing(candidates);
#endif
}

FolderNameIndex& TilePictureSet::index_of(const fs::path& folder) const
{
    // Map nodes stay put when others are added, so the index pointers in folders_in_look_ remain
    // valid.
    auto index = folders_.find(folder);
    if (index == folders_.end())
        index = folders_.emplace(folder, FolderNameIndex(folder)).first;
    return index->second;
}

fs::path TilePictureSet::child_ignoring_case(const fs::path& folder, FolderNameIndex& index,
                                             std::string_view name) const
{
    const std::optional<std::string> found = index.find(name, look_);
    return folder / fs::path(found ? *found : std::string(name));
}

int TilePictureSet::folder_listings() const
{
    int listings = 0;
    for (const auto& [folder, index] : folders_)
        listings += index.listings();
    return listings;
}

std::string TilePictureSet::thumbnail_path(int element)
{
    return std::string(thumbnail_folder) + std::to_string(element) + ".gif";
}

std::string TilePictureSet::tile_path(std::string_view picture)
{
    return std::string(tile_folder) + std::string(picture);
}

fs::path TilePictureSet::resolve(std::string_view path_text) const
{
    ++look_;
    return resolve_in_look(path_text);
}

std::vector<fs::path> TilePictureSet::resolve_all(const std::vector<std::string>& path_texts) const
{
    ++look_;
    std::vector<fs::path> files;
    files.reserve(path_texts.size());
    for (const std::string& text : path_texts)
        files.push_back(resolve_in_look(text));
    return files;
}

fs::path TilePictureSet::resolve_in_look(std::string_view path_text) const
{
    // Only the root folder itself maps: "c:\EAW_tailes2\..." is another folder, not one inside it.
    if (root_.empty() || path_text.size() < root_text.size()
        || !equal_ignoring_case(path_text.substr(0, root_text.size()), root_text)
        || (path_text.size() > root_text.size() && path_text[root_text.size()] != '\\'))
        return fs::path(std::string(path_text));

    if (path_text.size() == root_text.size())
        return root_;
    // The folder part is walked once a look for all the texts in it; only the name is looked up
    // for each.
    const std::size_t last_sep = path_text.rfind('\\');
    const FolderInLook& folder = folder_in_look(path_text.substr(root_text.size(), last_sep - root_text.size()));
    const std::string_view name = path_text.substr(last_sep + 1);
    if (name.empty())
        return folder.folder;
    // Every index on the way has had its look now; any that changed makes the kept answers stale.
    folder.index->look_at(look_);
    std::uint64_t generations = 0;
    for (const auto& [path, index] : folders_)
        generations += index.generation();
    if (generations != resolved_generations_) {
        resolved_.clear();
        resolved_generations_ = generations;
    }
    if (const auto kept = resolved_.find(path_text); kept != resolved_.end())
        return fs::path(kept->second);
    // Bounded by the names a map can name; a flood of others starts afresh.
    constexpr std::size_t kMaxKept = 4096;
    if (resolved_.size() >= kMaxKept)
        resolved_.clear();
    fs::path file = child_ignoring_case(folder.folder, *folder.index, name);
    resolved_.emplace(std::string(path_text), file.native());
    return file;
}

const TilePictureSet::FolderInLook& TilePictureSet::folder_in_look(std::string_view folder_text) const
{
    // Folders found in an earlier look may have been renamed since, so they are walked afresh.
    if (folders_look_ != look_) {
        folders_look_ = look_;
        folders_in_look_.clear();
    }
    for (const FolderInLook& f : folders_in_look_)
        if (f.text == folder_text)
            return f;
    fs::path folder = root_;
    std::string_view rest = folder_text;
    while (!rest.empty()) {
        // For \gif64 the part before the separator is empty and skipped; gif64 follows as the last
        // part.
        const std::size_t sep = rest.find('\\');
        const std::string_view part = rest.substr(0, sep);
        if (!part.empty())
            folder = child_ignoring_case(folder, index_of(folder), part);
        if (sep == std::string_view::npos)
            break;
        rest = rest.substr(sep + 1);
    }
    FolderNameIndex& index = index_of(folder);
    // The returned reference holds until the next text is added, which may move the vector;
    // resolve_in_look is done with it by then.
    return folders_in_look_.emplace_back(FolderInLook{std::string(folder_text), std::move(folder), &index});
}

}  // namespace quarnel
