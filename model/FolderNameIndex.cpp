#include "model/FolderNameIndex.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace quarnel {

namespace fs = std::filesystem;

namespace {

// Far beyond the coarsest file-system clock in use (FAT keeps two seconds).
constexpr auto kClockTick = std::chrono::seconds(3);

// Letter case of the ASCII letters only, whatever the locale: tile names come from Windows, whose
// file systems fold these, and any other byte must match as it is.
std::string folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

FolderNameIndex::FolderNameIndex(fs::path folder) : folder_(std::move(folder)) {}

void FolderNameIndex::renew_if_changed()
{
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(folder_, ec);
    if (ec) {
        // Gone or unreadable: nothing is found until it is back.
        if (listed_at_ || !entries_.empty())
            ++generation_;
        entries_.clear();
        listed_at_.reset();
        return;
    }
    if (listed_at_ == modified && !(recheck_ && fs::file_time_type::clock::now() - modified > kClockTick))
        return;
    list(modified);
}

void FolderNameIndex::list(fs::file_time_type modified)
{
    ++listings_;
    ++generation_;
    entries_.clear();
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        entries_.emplace_back(folded(name), std::move(name));
    }
    if (ec) {
        entries_.clear();
        listed_at_.reset();
        return;
    }
    std::sort(entries_.begin(), entries_.end());
    listed_at_ = modified;
    recheck_ = fs::file_time_type::clock::now() - modified <= kClockTick;
}

void FolderNameIndex::look_at(std::uint64_t look)
{
    if (last_look_ != look) {
        last_look_ = look;
        renew_if_changed();
    }
}

std::optional<std::string> FolderNameIndex::find(std::string_view name, std::uint64_t look)
{
    look_at(look);
    const std::string key = folded(name);
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [](const auto& entry, const std::string& k) { return entry.first < k; });
    auto last = first;
    while (last != entries_.end() && last->first == key) {
        if (last->second == name)
            return last->second;
        ++last;
    }
    if (first == last)
        return std::nullopt;
    return first->second;
}

}  // namespace quarnel
