#include "model/TilePictureSet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace quarnel {

namespace fs = std::filesystem;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

}  // namespace

TilePictureSet::TilePictureSet(fs::path root) : root_(std::move(root)) {}

TilePictureSet TilePictureSet::first_existing(const std::vector<fs::path>& candidates)
{
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec))
            return TilePictureSet(c);
    return TilePictureSet(candidates.empty() ? fs::path{} : candidates.back());
}

TilePictureSet TilePictureSet::for_this_system(const fs::path& executable_dir)
{
#ifdef _WIN32
    (void)executable_dir;
    return TilePictureSet();
#else
    std::vector<fs::path> candidates;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        candidates.push_back(fs::path(home) / ".wine" / "drive_c" / "EAW_tailes");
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

fs::path TilePictureSet::child_ignoring_case(const fs::path& folder, std::string_view name) const
{
    auto index = folders_.find(folder);
    if (index == folders_.end())
        index = folders_.emplace(folder, FolderNameIndex(folder)).first;
    const std::optional<std::string> found = index->second.find(name, look_);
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

    fs::path result = root_;
    std::string_view rest = path_text.substr(root_text.size());
    while (!rest.empty()) {
        const std::size_t sep = rest.find('\\');
        const std::string_view part = rest.substr(0, sep);
        if (!part.empty())
            result = child_ignoring_case(result, part);
        if (sep == std::string_view::npos)
            break;
        rest = rest.substr(sep + 1);
    }
    return result;
}

}  // namespace quarnel
