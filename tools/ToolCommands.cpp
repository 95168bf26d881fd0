/*
 * Declares the entry point of each job and lists the jobs in one table of name, usage line and
 * function. main matches the job word against each Name and calls its Run, and the help prints
 * each Usage in table order. The help row has no function, so main answers it itself.
 * ToolCommandCount is worked out from the array's size, so adding a row needs no other change.
 */
#include "tools/ToolCommands.h"

// Each job adds its entry point here and its line to the table below.
int RunImportTexts(const QStringList &args);
int RunPaceCommand(const QStringList &args);
int ListPackageCommand(const QStringList &args);
int ExportPackageCommand(const QStringList &args);
int ImportPackageCommand(const QStringList &args);
int HistoryCommand(const QStringList &args);
int SearchCommand(const QStringList &args);
int BackupCommand(const QStringList &args);
int RestoreCommand(const QStringList &args);

const TToolCommand ToolCommands[] = {
    {"help", "help", nullptr},
    {"import-texts", "import-texts FOLDER --book NAME [--app DIR] [--create] [--encoding NAME]",
     RunImportTexts},
    {"eap-list", "eap-list FILE.eap", &ListPackageCommand},
    {"eap-export", "eap-export OUT.eap [--app DIR] [--book NAME]...", &ExportPackageCommand},
    {"eap-import", "eap-import FILE.eap [--app DIR] [--create]", &ImportPackageCommand},
    {"search", "search QUERY [--app DIR] [--scope all|title|author|text] [--limit N]",
     &SearchCommand},
    {"pace",
     "pace FILE --method line|follow --cpm N [--words N --lines N --width CHARS --by-chars]",
     RunPaceCommand},
    {"history", "history [--app DIR] [--csv] [--since YYYY-MM-DD]", &HistoryCommand},
    {"backup", "backup OUT [--app DIR]", &BackupCommand},
    {"restore", "restore IN [--app DIR]", &RestoreCommand},
};

// The whole array's size divided by one row's size: with the ten rows above, the count is 10.
const int ToolCommandCount = static_cast<int>(sizeof(ToolCommands) / sizeof(ToolCommands[0]));
