// Shows what a program's first frame is, and when it comes, on an X server of its own, as
// bench_startup times it: quarnel_first_frame [--runs N] [--png FILE] PROGRAM [ARGUMENT...]
// prints, for each run, the milliseconds from the start to its first window painted whole and
// its resident memory once it rests; --png writes the first frame of the first run, so that two
// builds' first frames can be compared pixel for pixel. A PROGRAM without a folder is one of the
// programs beside this one.

#include "bench/FirstFrameWatch.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int runs = 1;
    QString png;
    while (arguments.size() >= 2 && (arguments[0] == u"--runs" || arguments[0] == u"--png")) {
        if (arguments[0] == u"--runs")
            runs = arguments[1].toInt();
        else
            png = arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || runs < 1) {
        std::fprintf(stderr, "usage: quarnel_first_frame [--runs N] [--png FILE] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    QString program = arguments.takeFirst();
    if (!program.contains(u'/'))
        program = QCoreApplication::applicationDirPath() + u'/' + program;

    const quarnel::bench::OwnXServer server;
    quarnel::bench::FirstFrameWatch watch(server.display());
    if (!watch.error().isEmpty()) {
        std::fprintf(stderr, "quarnel_first_frame: %s\n", qPrintable(watch.error()));
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        const auto frame = watch.run(program, arguments, {.rest_memory = true, .picture = run == 0 && !png.isEmpty()});
        if (!frame) {
            std::fprintf(stderr, "quarnel_first_frame: %s showed no window\n", qPrintable(program));
            return 1;
        }
        std::printf("%8.2f ms  %8.2f MiB at rest\n", frame->seconds * 1e3,
                    static_cast<double>(frame->rest_bytes) / (1 << 20));
        if (run == 0 && !png.isEmpty() && !frame->picture.save(png)) {
            std::fprintf(stderr, "quarnel_first_frame: cannot write %s\n", qPrintable(png));
            return 1;
        }
    }
    return 0;
}
