/*
 * Gives each box its picture and tooltip, turning its position into an element number that starts
 * at 1. The paths are gathered first so that one call resolves them, and files[k] must stay in
 * step with boxes[k].
 */
#include "ui/widgets/Thumbnails.h"

#include "ui/widgets/ElementTooltip.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quarnel {

void load_thumbnails(std::span<PictureBox* const> boxes, const TilePictureSet& pictures, PictureCache& cache)
{
    const QPixmap placeholder = placeholder_picture(QSize(33, 33));
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        texts.push_back(TilePictureSet::thumbnail_path(static_cast<int>(k) + 1));
    const std::vector<std::filesystem::path> files = pictures.resolve_all(texts);
    // Lives until the function returns, so it spans every load in the loop.
    const PictureCache::Together together(cache);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const int n = static_cast<int>(k) + 1;
        boxes[k]->load(cache, files[k], placeholder);
        boxes[k]->set_tooltip_source([n, &pictures, &cache] { return element_tooltip(n, pictures, cache); });
    }
}

}  // namespace quarnel
