#pragma once

#include "model/EditorState.h"
#include "model/ProgressSink.h"
#include "model/TilePictureSet.h"
#include "ui/main/EditorWindows.h"

#include <QMainWindow>

namespace quarnel {

// Form1: owns the EditorState for the whole run, carries the palette, the overview, the
// rectangle panel and the progress bar, and opens every other window.
class MainWindow : public QMainWindow, public EditorWindows {
    Q_OBJECT
public:
    explicit MainWindow(TilePictureSet pictures, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: clears the saved flags, shows the window centred, loads the
    // palette, marks the map empty and zeroes the heights, with progress on the bar.
    void start();

    ProgressSink& progress();

    EditorState& state() override;
    const TilePictureSet& pictures() const override;
    void fill_box(float x1, float y1, float x2, float y2, Colour colour) override;
    ElementTarget& rectangle_panel() override;
    ElementTarget& zoom_editor_for_choice() override;
    void show_element_zoom() override;
};

}  // namespace quarnel
