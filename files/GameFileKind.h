#pragma once

#include <QString>

namespace quarnel {

// Which of the game's two files a file given by name is, told the one way the command line and
// the editor tell it (files named at start-up, dropped on a window, compared or described). The
// size speaks first, since names lie ("EAW16.hm.orig"): 204,800 bytes is a map and 409,600 a
// height file. A regular file of another size, or anything that is no regular file or is not
// there, goes by its name's ending, ".tm" or ".hm" in any case; the reader then says what is
// wrong with a short or special one. Otherwise the kind cannot be told.
enum class GameFileKind { map, heights, unknown };

struct GameFileGuess {
    GameFileKind kind = GameFileKind::unknown;
    // For an unknown kind: why, naming the file and its size ("cannot tell whether "x.bin" is a
    // map or a height file: it is 1,000 bytes, ...").
    QString reason;
};

GameFileGuess game_file_kind(const QString& path);

// "a map file", "a height file".
QString kind_name(GameFileKind kind);

}  // namespace quarnel
