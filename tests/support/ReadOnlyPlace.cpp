/*
 * Makes chosen entries of an application folder read-only for the object's lifetime. When the
 * process is root, it also opens every other entry to all users and drops the real and effective
 * user to Nobody, so that permission bits apply to it. Every mode change goes through SetMode,
 * which first records the old mode in FKept. The destructor returns to root first and then puts
 * back each recorded mode.
 */
#include "ReadOnlyPlace.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

constexpr QFileDevice::Permissions ReadOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                    QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions ReadOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions OpenFolder =
    ReadOnlyFolder | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
constexpr QFileDevice::Permissions OpenFile =
    ReadOnlyFile | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

TReadOnlyPlace::TReadOnlyPlace(const QString &appDir, const QStringList &readOnly) {
    QStringList readOnlyPaths;
    for (const QString &path : readOnly) {
        // Paths are compared as plain strings against the walk's absolute paths, so a readOnly
        // entry given relative to the working directory still matches.
        readOnlyPaths << QFileInfo(path).absoluteFilePath();
    }
    const bool root = ::geteuid() == 0;
    QStringList everything{QFileInfo(appDir).absoluteFilePath()};
    QDirIterator walk(appDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        everything << QFileInfo(walk.next()).absoluteFilePath();
    }
    for (const QString &path : everything) {
        const bool folder = QFileInfo(path).isDir();
        if (readOnlyPaths.contains(path)) {
            SetMode(path, folder ? ReadOnlyFolder : ReadOnlyFile);
        } else if (root) {
            SetMode(path, folder ? OpenFolder : OpenFile);
        }
    }
    if (root) {
        // Real and effective user both: access() asks with the real one. The saved user stays
        // root, so the destructor can return.
        FDroppedRoot = ::setresuid(Nobody, Nobody, 0) == 0;
        // If setresuid fails, the object reports itself invalid and the destructor does not try to
        // regain root. The modes already changed are still restored.
        FValid = FDroppedRoot;
    }
}

TReadOnlyPlace::~TReadOnlyPlace() {
    // Root must come back before the modes are restored: as Nobody the process does not own these
    // entries, and only the owner or root may change their modes.
    if (FDroppedRoot && ::setresuid(0, 0, 0) != 0) {
        qFatal("cannot return to root");
    }
    // The list is replayed backwards, so if a path was recorded twice, its earliest (original)
    // mode is the one that stays.
    for (auto kept = FKept.crbegin(); kept != FKept.crend(); ++kept) {
        QFile::setPermissions(kept->Path, kept->Mode);
    }
}

void TReadOnlyPlace::SetMode(const QString &path, QFileDevice::Permissions mode) {
    FKept.append({path, QFile::permissions(path)});
    QFile::setPermissions(path, mode);
}
