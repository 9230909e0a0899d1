#pragma once

#include "edit/CellSet.h"
#include "model/EditorState.h"
#include "render/TerrainLegend.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quarnel {

// "Terrain from picture": what a picture read over the cells would make of the map, before
// anything changes. It shows the legend (each row's colour, element, direction and the cells it
// would take), the picture as it falls on the cells and a preview of the map afterwards, both at
// a pixel a cell, and how many cells would change; the legend can be read from a file or set back
// to the default one. Only the cells of `within`, when given, would change.
class TerrainFromPictureDialog final : public QDialog {
    Q_OBJECT
public:
    struct Input {
        QImage cell_colours;  // 640 x 320, as cell_colours_from_picture gives them
        QString picture_name;
        TerrainLegend legend;
        QString legend_name;  // empty for the default legend
        QString legend_folder;
        const EditorState& state;
        const CellSet* within = nullptr;
    };

    explicit TerrainFromPictureDialog(const Input& input, QWidget* parent = nullptr);

    // The map the picture makes with the legend shown, on every cell.
    const TerrainMap& terrain() const { return terrain_; }
    const TerrainLegend& legend() const { return legend_; }
    const QString& legend_name() const { return legend_name_; }
    const QString& legend_folder() const { return legend_folder_; }

private:
    void choose_legend_file();
    void use_legend(TerrainLegend legend, QString name);
    void show_result();

    QImage cells_;
    const EditorState& state_;
    const CellSet* within_;
    TerrainLegend legend_;
    QString legend_name_;
    QString legend_folder_;
    TerrainMap terrain_;

    QLabel* legend_label_ = nullptr;  // legendName
    QTableWidget* rows_ = nullptr;    // legendRows
    QLabel* preview_ = nullptr;       // terrainPreview
    QLabel* changes_ = nullptr;       // changedCells
    QPushButton* default_ = nullptr;  // defaultLegend
};

}  // namespace quarnel
