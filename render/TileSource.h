#pragma once

#include <QImage>

#include <string_view>

namespace quarnel {

// Where a renderer gets the tile picture of a cell: the decoded gif64 picture for a picture name
// of the catalogue, or a null image when there is none to show (missing, unreadable, empty name).
class TileSource {
public:
    virtual ~TileSource() = default;
    virtual QImage tile(std::string_view picture) = 0;
};

}  // namespace quarnel
