#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel {

// The names in one folder, for lookups without regard to letter case. The folder is listed once
// and again only when its modification time changes, so that a folder of many entries costs one
// listing for all the names looked up in it, not a listing a name.
class FolderNameIndex {
public:
    explicit FolderNameIndex(std::filesystem::path folder);

    // The entry named like name but for letter case (ASCII letters): name itself when it is there,
    // else the first of its spellings in byte order, so that the answer does not depend on the
    // order the folder lists them in. Nullopt when there is none or the folder cannot be listed.
    // The finds of one look (a number the caller counts up) share one look at the folder's time.
    std::optional<std::string> find(std::string_view name, std::uint64_t look);

    // Looks at the folder's time once in a look, and lists it again when it changed.
    void look_at(std::uint64_t look);
    // Counts up whenever the names found may have changed, so that answers kept elsewhere can
    // tell that they are out of date.
    std::uint64_t generation() const { return generation_; }

    // How often the folder has been listed so far.
    int listings() const { return listings_; }

private:
    void renew_if_changed();
    void list(std::filesystem::file_time_type modified);

    std::filesystem::path folder_;
    std::optional<std::uint64_t> last_look_;
    std::optional<std::filesystem::file_time_type> listed_at_;  // the folder's time when listed
    // A listing taken within a tick of the folder's own time may miss a change made in the same
    // tick, which leaves that time as it was: it is taken once more when the tick is surely over.
    bool recheck_ = false;
    std::vector<std::pair<std::string, std::string>> entries_;  // (folded name, name), sorted
    int listings_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace quarnel
