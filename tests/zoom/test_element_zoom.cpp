// The element zoom Form4 against a stand-in main window: the preview, the click that hands the
// direction and the element on to both editors, the picture's tooltip and the wheel over it.

#include "tests/support/Tooltips.h"
#include "tests/support/ZoomWindows.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

using namespace quarnel;
using namespace quarnel::test;

class ElementZoomTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWindows> windows_;
    // Not owned here. The window deletes itself when closed, so a test that closed it could not
    // use this pointer afterwards.
    ElementZoom* zoom_ = nullptr;

    ElementZoom& zoom() { return *zoom_; }
    QScrollBar& scroll() { return child<QScrollBar>(zoom(), "VScroll1"); }
    // The index counts from 0 (N, E, S, W), while the directions handed on count from 1, so
    // Option1_3 stands for direction 4.
    QRadioButton& option(int i) { return child<QRadioButton>(zoom(), qPrintable(QStringLiteral("Option1_%1").arg(i))); }
    PictureBox& image() { return child<PictureBox>(zoom(), "Image1"); }

    // The new FakeWindows is complete before the assignment destroys the previous one, so on a
    // second call two sets exist for a moment. zoom_ has to be read again afterwards, since the
    // old window is gone.
    void open(TilePictureSet pictures = bundled_tiles(), FakeWindows::Form2 form2 = FakeWindows::Form2::Double)
    {
        windows_ = std::make_unique<FakeWindows>(std::move(pictures), form2);
        windows_->show_element_zoom();
        zoom_ = windows_->element_zoom;
        // Showing the window may itself count as a request. Starting again from 0 lets a test
        // count just the requests that its own actions cause.
        windows_->element_zoom_requests = 0;
    }

    // Chooses the element with the scroll bar and then the direction with a click, as a user would.
    void browse(int element, int option_index)
    {
        // setValue() notifies only when the value changes, so asking for the element already shown
        // triggers nothing.
        scroll().setValue(element);
        // Index 0 means "leave the direction alone", which is N only while no other option has
        // been clicked. A second browse(x, 0) after an E keeps E.
        if (option_index != 0)
            click(option(option_index));
    }

private slots:
    // Qt Test calls this before every data row too, so no row sees the scroll position or log of
    // the one before.
    void init() { open(); }
    void cleanup()
    {
        windows_.reset();
        zoom_ = nullptr;
    }

    void opensShowingElementOneFacingN()
    {
        QCOMPARE(zoom().objectName(), QStringLiteral("Form4"));
        QCOMPARE(zoom().windowTitle(), QStringLiteral("Element zoom"));
        QVERIFY(zoom().testAttribute(Qt::WA_DeleteOnClose));
        // Element 1 facing N, "11.gif", shows from the first moment, not only after a change.
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), "11.gif"));
        QVERIFY(!image().shows_placeholder());
        // The file name says only which tile was chosen. Comparing pixels proves that it was also
        // drawn, stretched to the box.
        QCOMPARE(shown(image()), stretched_picture_of(image().picture_file()));
        QCOMPARE(scroll().minimum(), 1);
        QCOMPARE(scroll().maximum(), 68);
        QCOMPARE(scroll().value(), 1);
        QCOMPARE(scroll().pageStep(), 10);
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("1"));
        QVERIFY(!child<QLineEdit>(zoom(), "EID").isEnabled());
        QVERIFY(option(0).isChecked());
        const QStringList captions{"N", "E", "S", "W"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(option(i).text(), captions[i]);
        QCOMPARE(child<QGroupBox>(zoom(), "kier").title(), QStringLiteral("Direction"));
        // Opening the window must not pass anything to the editors.
        QCOMPARE(windows_->log, QStringList());
    }

    void laysOutPictureScrollBarAndCompass()
    {
        const QRect picture = image().geometry();
        QCOMPARE(picture.size(), QSize(129, 129));
        QCOMPARE(image().frameShape(), QFrame::Box);
        const QRect bar = scroll().geometry();
        // QRect::right() is the last column inside the rectangle, so right() + 1 means that the
        // bar touches the picture without a gap.
        QCOMPARE(bar.left(), picture.right() + 1);
        QCOMPARE(bar.top(), picture.top());
        QCOMPARE(bar.height(), picture.height());
        const QRect frame = child<QGroupBox>(zoom(), "kier").geometry();
        QVERIFY(frame.left() > bar.right());
        const QRect n = option(0).geometry(), e = option(1).geometry(), s = option(2).geometry(),
                    w = option(3).geometry();
        // The options form a compass: N above the row of W and E, S below it, and N's column
        // between the two.
        QVERIFY(n.bottom() <= e.top() && e.bottom() <= s.top());
        QCOMPARE(w.top(), e.top());
        QVERIFY(w.right() < n.left() && n.right() < e.left());
        auto& hint = child<QLabel>(zoom(), "hint");
        QCOMPARE(hint.text(), QStringLiteral("Clicking on the element picture you can choose the element together with "
                                             "its current direction."));
        QVERIFY(hint.alignment() & Qt::AlignHCenter);
        QVERIFY(hint.geometry().top() > frame.bottom());
        // The hint wraps, so the height its text needs at the label's width is what must fit, not
        // the height of one line.
        QVERIFY(hint.heightForWidth(hint.width()) <= hint.height());
        const QRect eid = child<QLineEdit>(zoom(), "EID").geometry();
        const QRect label = child<QLabel>(zoom(), "eidlabel").geometry();
        QCOMPARE(child<QLabel>(zoom(), "eidlabel").text(), QStringLiteral("Element ID"));
        QVERIFY(eid.top() > picture.bottom() && label.top() > picture.bottom());
        QVERIFY(label.right() < eid.left());
        for (QWidget* w2 : zoom().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(zoom().rect().contains(w2->geometry()), qPrintable(w2->objectName()));
    }

    void previewShowsTheTileOfElementAndDirection_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("file");
        // The file name is the element number followed by the direction counted from 1: element 39
        // with option 1 gives "392.gif".
        QTest::newRow("39 E") << 39 << 1 << "392.gif";
        QTest::newRow("68 W") << 68 << 3 << "684.gif";
        // Element 10 shows the tile of element 39, but while browsing the EID box still has to say
        // 10. The substitute number appears only after a click on the picture.
        QTest::newRow("10 N, no substitute") << 10 << 0 << "391.gif";
        QTest::newRow("5, N then S") << 5 << 2 << "53.gif";
    }
    void previewShowsTheTileOfElementAndDirection()
    {
        QFETCH(int, element);
        QFETCH(int, option);
        QFETCH(QString, file);
        browse(element, option);
        const QString expected = tile_file(windows_->pictures(), file.toStdString());
        QCOMPARE(image().picture_file(), expected);
        QVERIFY(!image().shows_placeholder());
        QCOMPARE(image().picture().size(), QSize(129, 129));
        QCOMPARE(shown(image()), stretched_picture_of(expected));
        QCOMPARE(text_of(zoom(), "EID"), QString::number(element));
        // Browsing hands nothing on.
        QCOMPARE(windows_->log, QStringList());
    }

    void previewFollowsTheScrollBarsNotifications()
    {
        // One page is 10 elements, so the bar goes from 1 to 11.
        scroll().triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("11"));
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), "111.gif"));
        scroll().setSliderDown(true);
        // While the slider is held down its position moves but its value does not, so EID must
        // stay at 11. Letting go commits position 41 and sends the one notification that updates
        // the window.
        scroll().setSliderPosition(41);
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("11"));
        scroll().setSliderDown(false);
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("41"));
        // A click on the option already selected shows the preview again.
        click(option(0));
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), "411.gif"));
    }

    // "handed" is the element the editors receive and "picture" the tile that stays on show. They
    // can belong to a different number than the element browsed: 6 W hands on 5 and shows
    // "54.gif".
    void clickHandsDirectionThenElementToBothEditors_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("picture");
        QTest::newRow("10 N becomes 39") << 10 << 0 << "39"
                                         << "391.gif";
        QTest::newRow("39 E") << 39 << 1 << "39"
                              << "392.gif";
        QTest::newRow("6 W becomes 5") << 6 << 3 << "5"
                                       << "54.gif";
        QTest::newRow("68 S") << 68 << 2 << "68"
                              << "683.gif";
    }
    void clickHandsDirectionThenElementToBothEditors()
    {
        QFETCH(int, element);
        QFETCH(int, option);
        QFETCH(QString, handed);
        QFETCH(QString, picture);
        browse(element, option);
        QString own_eid_when_panel_got_it;
        // Reads the window's own EID box at the moment the panel receives the element, which pins
        // the order: the box takes the substitute first. If the callback never ran, the string
        // would stay empty and the comparison below would fail.
        windows_->on_panel_element = [&] { own_eid_when_panel_got_it = text_of(zoom(), "EID"); };
        click(image());

        const int d = option + 1;
        // The order matters as well as the content: both editors get the direction before either
        // gets the element, and the panel comes before Form2 each time.
        QCOMPARE(windows_->log,
                 (QStringList{QStringLiteral("panel direction %1").arg(d), QStringLiteral("form2 direction %1").arg(d),
                              "panel EID " + handed, "form2 EID " + handed}));
        QCOMPARE(own_eid_when_panel_got_it, handed);
        QCOMPARE(text_of(zoom(), "EID"), handed);
        // The picture and the scroll bar stay at the browsed element.
        QCOMPARE(scroll().value(), element);
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), picture.toStdString()));
        // The fetched local named option hides the member function, hence this->.
        QVERIFY(this->option(option).isChecked());
    }

    // With no browsing at all, the state set at opening must be enough for a click to hand on
    // direction 1 and element 1.
    void clickRightAfterOpeningHandsOnNAndOne()
    {
        click(image());
        QCOMPARE(windows_->log, (QStringList{"panel direction 1", "form2 direction 1", "panel EID 1", "form2 EID 1"}));
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), "11.gif"));
    }

    void clickCreatesTheZoomedEditorHiddenWhenItDoesNotExist()
    {
        open(bundled_tiles(), FakeWindows::Form2::Real);
        browse(10, 1);
        QVERIFY(!windows_->zoom_editor);
        click(image());
        ZoomEditor* editor = windows_->zoom_editor;
        QVERIFY(editor != nullptr);
        QVERIFY(!editor->isVisible());
        // Its load step asked for this window, which stays the one window.
        QCOMPARE(windows_->element_zoom_requests, 1);
        QCOMPARE(windows_->element_zoom.data(), zoom_);
        QVERIFY(child<QRadioButton>(*editor, "Option2").isChecked());
        QCOMPARE(text_of(*editor, "EID"), QStringLiteral("39"));
        // Only the EID box takes the element; the editor's own element bar stays at its start.
        QCOMPARE(child<QScrollBar>(*editor, "VScroll2").value(), 1);
        QCOMPARE(windows_->log, (QStringList{"panel direction 2", "panel EID 39"}));

        // A second click finds the same editor.
        browse(20, 2);
        click(image());
        QCOMPARE(windows_->zoom_editor.data(), editor);
        QVERIFY(child<QRadioButton>(*editor, "Option3").isChecked());
        QCOMPARE(text_of(*editor, "EID"), QStringLiteral("20"));
        // Still 1: an editor that was created anew would have run its load step and asked again.
        QCOMPARE(windows_->element_zoom_requests, 1);
    }

    void pictureTooltipTellsAboutTheBrowsedElement_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("substitute");
        // The tooltip lists all four directions whichever one is browsed. The codes rise by 64
        // from one direction to the next: 1, 65, 129, 193.
        QTest::newRow("10 S, marked x") << 10 << 2 << QStringList{"1", "65", "129", "193"}
                                        << QStringList{"391.gif", "392.gif", "393.gif", "394.gif"}
                                        << "stands for element 39; choosing it chooses 39";
        QTest::newRow("68 W") << 68 << 3 << QStringList{"2", "66", "130", "194"}
                              << QStringList{"681.gif", "682.gif", "683.gif", "684.gif"} << "";
    }
    void pictureTooltipTellsAboutTheBrowsedElement()
    {
        QFETCH(int, element);
        QFETCH(int, option);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, pictures);
        QFETCH(QString, substitute);
        browse(element, option);
        // A click that hands on a substitute leaves the picture, and so its tooltip, at the element
        // browsed.
        click(image());
        const SeenTooltip seen = tooltip_of(image());
        QVERIFY(seen.seen);
        // The line break ends the number, so a tooltip for element 10 cannot pass as one for
        // element 1.
        QVERIFY2(seen.text.startsWith(QStringLiteral("Element %1\n").arg(element)), qPrintable(seen.text));
        QCOMPARE(seen.rows.size(), 3);
        QCOMPARE(seen.rows[0], (QStringList{"N", "E", "S", "W"}));
        QStringList code_texts;
        for (const QString& code : codes)
            code_texts << QStringLiteral("code ") + code;
        QCOMPARE(seen.rows[2], code_texts);
        QCOMPARE(seen.pictures.size(), 4);
        QCOMPARE(seen.row_pictures.size(), 4);
        for (int d = 0; d < 4; ++d) {
            // QImage's comparison also takes the pixel format into account, so the tile is brought
            // to RGB32 first.
            const QImage tile = picture_of(tile_file(windows_->pictures(), pictures[d].toStdString()))
                                    .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(seen.row_pictures[d], tile);
            // Looks for the tile in the tooltip as drawn, since a picture listed in its contents
            // could still fail to appear.
            QVERIFY2(place_of(tile, seen.drawn) != QPoint(-1, -1), qPrintable(pictures[d]));
        }
        QCOMPARE(seen.text.contains(QStringLiteral("stands for")), !substitute.isEmpty());
        QVERIFY(seen.text.contains(substitute));
    }

    void wheelOverThePictureStepsTheElement_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("turns");  // eighths of a degree, 120 a notch, up positive
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("picture");
        QTest::newRow("down a notch") << 5 << QList<int>{-120} << 6 << "51.gif";
        QTest::newRow("up a notch") << 5 << QList<int>{120} << 4 << "41.gif";
        QTest::newRow("two notches at once") << 5 << QList<int>{-240} << 7 << "71.gif";
        // Three parts of -40 add up to -120, one whole notch. Element 6 then shows "51.gif", the
        // tile of its substitute 5.
        QTest::newRow("a fine wheel's notch in three parts") << 5 << QList<int>{-40, -40, -40} << 6 << "51.gif";
        QTest::newRow("less than a notch") << 5 << QList<int>{-40, -40} << 5 << "51.gif";
        // Were the parts summed, -60 + 120 = 60 would be less than a notch and nothing would move.
        // The change of direction drops the -60, so the 120 counts in full.
        QTest::newRow("turning back drops the part turned") << 5 << QList<int>{-60, 120} << 4 << "41.gif";
        QTest::newRow("past the last element") << 67 << QList<int>{-120, -120} << 68 << "681.gif";
        QTest::newRow("past the first element") << 2 << QList<int>{120, 120} << 1 << "11.gif";
    }
    void wheelOverThePictureStepsTheElement()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, turns);
        QFETCH(int, element);
        QFETCH(QString, picture);
        browse(start, 0);
        for (int turn : turns)
            send_wheel(image(), QPoint(0, turn));
        // Through the scroll bar, whose notification showed the element.
        QCOMPARE(scroll().value(), element);
        QCOMPARE(text_of(zoom(), "EID"), QString::number(element));
        QCOMPARE(image().picture_file(), tile_file(windows_->pictures(), picture.toStdString()));
        QCOMPARE(windows_->log, QStringList());
    }

    // A wheel event that a child ignores goes on to its parent, so the window itself must not step
    // the element either.
    void wheelBesideThePictureLeavesTheElement()
    {
        browse(5, 0);
        send_wheel(child<QWidget>(zoom(), "hint"), QPoint(0, -120));
        send_wheel(child<QWidget>(zoom(), "EID"), QPoint(0, -120));
        QCOMPARE(scroll().value(), 5);
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("5"));
    }

    void pictureThatCannotBeShownGivesThePlaceholder_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char* kind : {"missing", "garbage", "huge", "truncated", "empty", "folder"})
            QTest::newRow(kind) << kind;
    }
    void pictureThatCannotBeShownGivesThePlaceholder()
    {
        QFETCH(QString, damage);
        TileFolderCopy copy;
        copy.damage(QStringLiteral("391.gif"), damage);
        // A failed check inside a helper ends only that helper, so the test has to ask and stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
        open(copy.pictures());
        browse(39, 0);
        // The box keeps the name of the file it was asked to show even when that file cannot be
        // drawn.
        QCOMPARE(image().picture_file(), copy.path(QStringLiteral("391.gif")));
        QVERIFY(image().shows_placeholder());
        QCOMPARE(shown(image()), placeholder_of(QSize(129, 129)));
        QCOMPARE(text_of(zoom(), "EID"), QStringLiteral("39"));
        // The window goes on working.
        click(image());
        QCOMPARE(windows_->log.last(), QStringLiteral("form2 EID 39"));
        // The neighbouring direction uses an undamaged file, so the placeholder has to give way to
        // a real picture again.
        click(option(1));
        QVERIFY(!image().shows_placeholder());
        QCOMPARE(shown(image()), stretched_picture_of(copy.path(QStringLiteral("392.gif"))));
    }
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is defined in this .cpp and not in a header.
QTEST_MAIN(ElementZoomTest)
#include "test_element_zoom.moc"
