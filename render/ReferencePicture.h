#pragma once

#include "model/ProgressSink.h"
#include "render/MapRenderer.h"
#include "render/PictureReader.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

namespace quarnel {

// A picture shown under the map's cells to trace over (a map of the region, a drawing): no part of
// the map, never written into its files. It lies over a rectangle of cells, the whole map or the
// cells between two corners, stretched to them, and shows through the cells at its opacity: at 0 %
// the cells alone, at 100 % the picture alone, between them each channel of a pixel the mix of
// the two as the renderer mixes a picture (MapRenderer::MixedPicture), the opacity taken in 256ths:
// at 50 % half of each, each half rounded down, as the heights shade the cells. The grid and the
// frames of unknown codes stay over it.
//
// It is kept once, at most largest_kept pixels (a larger picture is reduced as it is read, its
// shape kept); each view draws it through a ReferenceLayer of its own, which keeps it at the size
// it covers at the zoom drawn last where that is smaller, as tiles are kept per zoom.
class ReferencePicture {
public:
    // 2,097,152 pixels (8 MiB): a picture of the map's shape 2,048 x 1,024, 3.2 pixels a cell.
    static constexpr qint64 largest_kept = qint64{2} << 20;

    bool empty() const { return picture_.isNull(); }
    // Format_RGB32.
    const QImage& picture() const { return picture_; }
    // A picture of at most largest_kept pixels (a larger one is refused: nothing changes), in any
    // format: transparent parts show black.
    bool set_picture(const QImage& picture);
    void clear()
    {
        picture_ = QImage();
        ++revision_;
    }

    // The cells it lies over, within the map: the whole map at first.
    const QRect& cells() const { return cells_; }
    void set_cells(const QRect& cells);
    // 0 to 100.
    int opacity() const { return opacity_; }
    void set_opacity(int percent);
    // Shown or put away, as its key toggles it.
    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }
    // Whether a view draws anything of it.
    bool draws() const { return !empty() && shown_ && opacity_ > 0; }
    // Changes with the picture and its cells, so that a view knows its copies are out of date.
    std::uint64_t revision() const { return revision_; }

private:
    QImage picture_;
    QRect cells_{1, 1, 640, 320};
    int opacity_ = 50;
    bool shown_ = true;
    std::uint64_t revision_ = 1;
};

// Reads a picture file as the pictures read into the map are read (within the same limits, a band
// of rows at a time: render/PictureReader.h), kept at most ReferencePicture::largest_kept pixels:
// a larger one reduced by squares of k x k of its pixels (fewer at its right and bottom edges), k
// the least that brings it within, each channel the squares' mean, rounded, a half up. `picture`
// (Format_RGB32) is left alone unless it is read; a reason says why it was refused.
PictureRead read_reference_picture(const QString& path, QImage& picture, ProgressSink& progress);

// One view's drawing of the reference picture: the rows that the renderer mixes into the cells
// as it draws them. It keeps the picture at the size it covers at the zoom drawn last where that
// is the smaller, and the rows of it the view shows, repeated across and weighted as they are
// mixed in, for the zoom and place drawn last: at most the view's size. A scroll across moves
// them and makes only the columns that come in.
class ReferenceLayer {
public:
    // Where the map lies in the view: the view's size, the map's top-left corner (a view position)
    // and the zoom, `pixels` pixels for every `cells` cells, cell x from pixel (x - 1) * pixels /
    // cells rounded up, as the map view lays them.
    struct Place {
        QSize view;
        QPoint map_at;
        int pixels = 1;
        int cells = 1;
        friend bool operator==(const Place&, const Place&) = default;
    };

    ReferenceLayer();
    ~ReferenceLayer();
    ReferenceLayer(const ReferenceLayer&) = delete;
    ReferenceLayer& operator=(const ReferenceLayer&) = delete;

    // What to mix into a paint of the view, whose view position p is the target's pixel
    // p + origin; none where the picture draws nothing. Valid until the next call.
    MapRenderer::MixedPicture* rows(const ReferencePicture& reference, const Place& place, QPoint origin);
    // The bytes it keeps beside the picture.
    qint64 bytes() const;

private:
    class Rows;
    bool prepare(const ReferencePicture& reference, const Place& place);
    // The made row of the picture's row, made now if it was not.
    const QRgb* made_row(std::size_t source_row);
    // The picture's column (of the size kept for the zoom) of a column of the covered part.
    int column_of(int covered_column) const;
    // Columns from..to (not included) of a made row, from the picture's row.
    void make(QRgb* row, std::size_t source_row, int from, int to) const;
    // The rows made, moved for the area's first column `by` columns further into the covered part.
    void shift_rows(int by);

    // The picture at the size it covers, where that is smaller than the kept one either way.
    QImage scaled_;
    std::uint64_t scaled_of_ = 0;
    // What the rows are made from: that, or the kept picture.
    QImage source_;
    // For the place prepared: the picture's revision and weight, where it lies in the view, and
    // the view's part of it (view positions).
    Place place_;
    std::uint64_t prepared_of_ = 0;
    unsigned weight_ = 0;
    QRect covered_;
    QRect area_;
    QSize size_;
    // The area's first column from the covered part's left, as the rows were made for it.
    int made_left_ = 0;
    std::vector<int> columns_;          // the picture's column for each of the area's
    std::vector<int> slots_;            // for each picture row, its row in made_, or -1
    std::vector<std::size_t> made_of_;  // for each row in made_, its picture row
    std::vector<QRgb> made_;            // rows of the area's width, made as they are first asked for
    std::unique_ptr<Rows> rows_;
};

}  // namespace quarnel
