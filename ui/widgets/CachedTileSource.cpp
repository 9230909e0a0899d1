#include "ui/widgets/CachedTileSource.h"

#include "files/FileSystem.h"
#include "ui/widgets/PictureCache.h"

#include <algorithm>

namespace quarnel {

QImage CachedTileSource::tile(std::string_view picture)
{
    // Empty text (no element applied yet) and the start-up mark "0" name no file.
    if (picture.empty() || picture == "0")
        return {};
    // One text for the file, shared by what this source and the cache keep of it.
    const QString file = qt_path(pictures_.tile_file(picture));
    const auto& texts = ElementCatalogue::picture_texts();
    if (const auto at = std::find(texts.begin(), texts.end(), picture); at != texts.end())
        files_[static_cast<std::size_t>(at - texts.begin())] = file;
    return cache_.image(file);
}

std::vector<PictureRef> CachedTileSource::pictures_of(const QStringList& files) const
{
    std::vector<PictureRef> found;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!files_[i].isEmpty() && files.contains(files_[i]))
            found.push_back(PictureRef::from_index(static_cast<std::uint16_t>(i)));
    return found;
}

}  // namespace quarnel
