/*
 * Builds the paths the update check uses: the local copy of the update list, named after the last
 * segment of the list address, and the updater in a portable application folder. InFolder joins
 * with exactly one slash.
 */
#include "update/UpdatePaths.h"

#include "util/AppPlaces.h"
#include "util/Tools.h"

#include <QUrl>

namespace {

QString InFolder(const QString &folder, const QString &name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

namespace UpdatePaths {

QString LocalListPath(const QString &folder, const QString &listAddress) {
    QString name = ExtractUrlFileName(QUrl(listAddress).path());
    if (name.isEmpty() || name == u"." || name == u"..") {
        name = QStringLiteral("patch.xml");
    }
    return InFolder(folder, name);
}

QString UpdaterPath(const QString &appDir) {
    return TAppPlaces::Portable(appDir).UpdaterFile();
}

} // namespace UpdatePaths
