// The control lookup that build_controls returns: controls by name and kind, and a program that
// stops, naming the control, when a name is missing, taken twice, or stands for another kind.

#include "tests/support/Windows.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/PictureBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Kind = ControlSpec::Kind;

// One row for each of six kinds, shared by the passing test and the child's failing lookups, so a
// renamed row or changed value must be followed in both.
std::vector<ControlSpec> sample_table()
{
    return {
        {.name = "frame", .kind = Kind::Frame, .text = "Direction", .rect = {0, 0, 3000, 1500}},
        {.name = "north", .kind = Kind::Option, .text = "N", .rect = {150, 300, 600, 300}, .parent = "frame"},
        {.name = "EID", .kind = Kind::TextBox, .text = "1", .rect = {3000, 0, 750, 300}},
        {.name = "bar", .kind = Kind::VScrollBar, .rect = {3000, 300, 255, 975}, .minimum = 1, .maximum = 68},
        {.name = "go", .kind = Kind::Button, .text = "Go", .rect = {3000, 1500, 1200, 375}},
        {.name = "box", .kind = Kind::Picture, .rect = {0, 1500, 495, 495}, .value = 7},
    };
}

// Run in a child process of this program: each does one lookup that must stop the program, and
// returns only if it did not.
int run_fault(const QByteArray& fault)
{
    QWidget window;
    std::vector<ControlSpec> table = sample_table();
    // The added row is a Label where the first EID is a TextBox, so the name alone makes the
    // clash.
    if (fault == "duplicate")
        table.push_back({.name = "EID", .kind = Kind::Label, .text = "again"});
    // The duplicate fault has to stop here; the other two need this call to succeed so that their
    // own lookup is reached.
    const ControlLookup controls = build_controls(window, table);
    if (fault == "missing")
        controls.get<QLineEdit>("EDI");
    else if (fault == "wrong_kind")
        controls.get<QScrollBar>("EID");
    // The parent takes exit code 0 as a failed test, and a fault name matched by no branch above
    // ends here too.
    return 0;
}

}  // namespace

class ControlLookupTest : public QObject {
    Q_OBJECT

private slots:
    void findsEachControlByNameAndKind()
    {
        QWidget window;
        const ControlLookup controls = build_controls(window, sample_table());
        auto* frame = controls.get<QGroupBox>("frame");
        auto* north = controls.get<QRadioButton>("north");
        auto* eid = controls.get<QLineEdit>("EID");
        auto* bar = controls.get<QScrollBar>("bar");
        auto* go = controls.get<QPushButton>("go");
        auto* box = controls.get<PictureBox>("box");
        // The very controls the window holds under those names.
        QCOMPARE(frame, &child<QGroupBox>(window, "frame"));
        QCOMPARE(north, &child<QRadioButton>(window, "north"));
        QCOMPARE(eid, &child<QLineEdit>(window, "EID"));
        QCOMPARE(bar, &child<QScrollBar>(window, "bar"));
        QCOMPARE(go, &child<QPushButton>(window, "go"));
        QCOMPARE(box, &child<PictureBox>(window, "box"));
        // A row's parent names its frame; the rest stand on the window.
        QCOMPARE(north->parentWidget(), frame);
        QCOMPARE(eid->parentWidget(), &window);
        // Rects in the table count 15 to the pixel: 150, 300, 600, 300 becomes 10, 20, 40, 20.
        QCOMPARE(north->geometry(), QRect(10, 20, 40, 20));
        QCOMPARE(eid->text(), QStringLiteral("1"));
        QCOMPARE(bar->maximum(), 68);
        QCOMPARE(box->index(), 7);
        // A kind the control derives from finds it too.
        QCOMPARE(controls.get<QAbstractButton>("go"), go);
        QCOMPARE(controls.get<QWidget>("box"), box);
    }

    // Each fault must be spelled as run_fault compares it, or the child does no failing lookup and
    // exits with 0.
    void stopsTheProgramNamingTheControl_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "No control is named EDI";
        QTest::newRow("of another kind") << "wrong_kind"
                                         << "The control EID is a QLineEdit, not a QScrollBar";
        QTest::newRow("named twice") << "duplicate"
                                     << "Two controls are named EID";
    }
    // The stop ends the whole process, so the test starts its own program again and judges it by
    // its exit and its error output.
    void stopsTheProgramNamingTheControl()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set only in the child's copy of the environment; the other variables stay, so the child
        // runs under the same display settings.
        environment.insert(QStringLiteral("QUARNEL_LOOKUP_FAULT"), fault);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        // A child ended by a signal has no meaningful exit code, so the crash is asked about
        // first; a plain exit with a code other than 0 also counts.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(errors));
        // Only part of the output has to match, which leaves room for anything else printed around
        // the message.
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }
};

int main(int argc, char** argv)
{
    // Needed before both branches, since run_fault and the tests each create widgets.
    QApplication app(argc, argv);
    // The child returns here before any test runs; otherwise it would start children of its own
    // without end.
    if (const QByteArray fault = qgetenv("QUARNEL_LOOKUP_FAULT"); !fault.isEmpty())
        return run_fault(fault);
    ControlLookupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_control_lookup.moc"
