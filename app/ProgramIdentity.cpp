#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QIcon>

namespace quarnel {

void set_program_identity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarnel.Quarnel"));
    // Drawn from the one SVG at the build, at the sizes title bars and task bars ask for.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quarnel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

}  // namespace quarnel
