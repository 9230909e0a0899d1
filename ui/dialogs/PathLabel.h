#pragma once

#include <QLabel>
#include <QString>

namespace quarnel {

// pathlabel: a folder's full path on the label's two lines, broken where a line is full (after a
// separator where one falls late enough). A path longer still loses its start to an ellipsis, so
// that the end, the folder the user is in, stays in sight; the full path is the tooltip.
class PathLabel final : public QLabel {
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void set_path(const QString& path);
    const QString& path() const { return path_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void lay_out();

    QString path_;
};

}  // namespace quarnel
