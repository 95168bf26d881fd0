#pragma once

#include "reading/ReaderService.h"
#include "reading/ReadingLog.h"

#include <QStringList>

#include <functional>

// What a test reader module saw and did, kept in a shared library of its own that the test
// and the module both link, so the record outlives the module's unloading.
namespace ReaderRecorder {

// What the module does, chosen by the test before the launch.
enum class TBehaviour {
    HandBackSame,    // GetConfig returns the text RunReading received
    HandBackChanged, // GetConfig returns ChangedConfig
    ThrowInGetInstance,
    ThrowInRunReading,
    ThrowInGetConfig,
};

// The text a HandBackChanged module returns (from its own constant data).
inline const char *const ChangedConfigUtf8 = "<blockConfig rate=\"12\" 颜色=\"clRed\"/>";
// The message of every error the module raises.
inline const char *const FailureUtf8 = "测试模块出错";

struct TReceived {
    TArticleDTOList Articles;
    QString Config;
    int FirstArticle = 0;
    int Modal = 0;
    QApplication *Application = nullptr;
    QScreen *Screen = nullptr;
    // What the logging module got from the host's reading log: the start offset of each
    // article of the list (asked before it reports its visits).
    QList<int> StartOffsets;
    // What the module with the article-source extension read from the host's source, article
    // by article, during the reading.
    QList<QStringList> SourceLines;
};

// Run by a module at the start of RunReading, before it reads anything; chosen by the test.
std::function<void()> &DuringReading();

// The visits a logging module reports to the host's log during RunReading, in this order;
// chosen by the test before the launch.
QList<TArticleReading> &PlannedVisits();

void Reset(TBehaviour behaviour);
TBehaviour Behaviour();

// Events in order: "loaded", "AttachReadingLog" (a logging module given a log),
// "AttachArticleSource" (a module of the article-source extension), "GetInstance",
// "RunReading", "GetConfig", "Release 0", "unloaded"...
void Record(const QString &event);
QStringList Events();

TReceived &Received();

} // namespace ReaderRecorder
