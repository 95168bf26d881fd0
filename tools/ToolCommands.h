#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The jobs of mxtool. Each takes the words after its name and returns the exit status; each
// lives in a file of its own and runs the same core code as the window that does the job.
struct TToolCommand {
    const char *Name;
    const char *Usage;
    int (*Run)(const QStringList &args);
};

// The table of jobs, in the order the help lists them (ToolCommands.cpp).
extern const TToolCommand ToolCommands[];
extern const int ToolCommandCount;

// The words after the job's name as the command line held them, in the order Run receives
// them decoded: a file or folder name need not be UTF-8 (a GBK name), and decoding it loses
// its bytes. Empty when the job was not started from main.
const QList<QByteArray> &ToolArgumentBytes();
