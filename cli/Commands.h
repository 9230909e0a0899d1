#pragma once

#include "cli/Console.h"

#include <QCommandLineParser>
#include <QStringList>

namespace quarnel::cli {

// The commands that need no display. Each gets its parsed options and its file arguments (their
// number already checked) and gives the exit status.
int run_info(const QCommandLineParser& options, const QStringList& files, Console& console);
int run_diff(const QCommandLineParser& options, const QStringList& files, Console& console);
int run_export(const QCommandLineParser& options, const QStringList& files, Console& console);
int run_import_heights(const QCommandLineParser& options, const QStringList& files, Console& console);
int run_import_map(const QCommandLineParser& options, const QStringList& files, Console& console);

}  // namespace quarnel::cli
