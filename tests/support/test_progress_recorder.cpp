// The tests' progress recorder itself: what it joins into runs must not depend on how the values
// were split into calls, and a broken sequence must not be joined.

#include "tests/support/ProgressRecorder.h"

#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

class TestProgressRecorder : public QObject {
    Q_OBJECT

private slots:
    void independent_of_how_values_are_split()
    {
        ProgressRecorder one_by_one;
        for (float v : {1.0f, 2.0f, 3.0f, 3.0f, 3.0f, 7.0f})
            one_by_one.set_value(v);
        ProgressRecorder in_runs;
        in_runs.set_values(1, 1, 2);
        in_runs.set_values(3, 0, 3);
        in_runs.set_values(7, 5, 1);
        QCOMPARE(in_runs.text(), one_by_one.text());
        QCOMPARE(one_by_one.text(), QStringLiteral("no max: 1..3 step 1, 3..3 step 0, 7"));
    }

    void joins_only_what_continues()
    {
        ProgressRecorder r;
        r.set_maximum(10);
        r.set_values(1, 1, 3);  // 1 2 3
        r.set_values(4, 0, 1);  // 4 continues
        r.set_values(6, 0, 1);  // a gap
        r.set_values(7, 1, 2);  // 7 8 continue 6
        r.set_values(8, 0, 1);  // repeats 8: a new run
        std::vector<float> values;
        for (const ProgressRecorder::Report& report : r.reports())
            if (!report.maximum)
                values.push_back(report.number);
        QCOMPARE(values, (std::vector<float>{1, 2, 3, 4, 6, 7, 8, 8}));
        QCOMPARE(r.text(), QStringLiteral("max 10: 1..4 step 1, 6..8 step 1, 8"));
        QCOMPARE(r.maximum_count(), 1);
        QCOMPARE(r.value_count(), 8);
    }

    void one_by_one_sees_each_value_of_a_run()
    {
        // Takes::OneByOne passes a run through the interface's default, one set_value a value,
        // so fractional reporting of the run's members would show.
        ProgressRecorder r(ProgressRecorder::Takes::OneByOne);
        r.set_values(5, 2, 3);
        QCOMPARE(r.text(), QStringLiteral("no max: 5..9 step 2"));
        QCOMPARE(r.reports().size(), std::size_t{3});
    }
};

QTEST_APPLESS_MAIN(TestProgressRecorder)
#include "test_progress_recorder.moc"
