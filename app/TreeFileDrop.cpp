/*
 * Sorts dropped addresses into text imports and package imports, and filters the library tree's
 * viewport events so that file drops reach a handler instead of the tree's own row moving. Drag
 * enter and move sort the addresses again each time and accept a copy only while the accepts
 * callback holds and something is kept. The drop sorts once more and calls the handler with the
 * item under the cursor.
 */
#include "app/TreeFileDrop.h"

#include "packages/PackageFormat.h"
#include "util/Tools.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>

TDroppedFiles SortDroppedFiles(const QList<QUrl> &urls) {
    TDroppedFiles files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        const QString extension = LowerFileExt(path);
        // The folder test comes before the package branch, so a folder goes to Texts whatever its
        // name ends with.
        if (info.isDir() || (info.isFile() && extension == QLatin1String("txt"))) {
            files.Texts.append(path);
        } else if (info.isFile() && extension == PackageFormat::Extension) {
            files.Packages.append(path);
        }
    }
    return files;
}

TTreeFileDrop::TTreeFileDrop(QTreeWidget *tree, std::function<bool()> accepts, THandler handler)
    : QObject(tree), FTree(tree), FAccepts(std::move(accepts)), FHandler(std::move(handler)) {
    tree->setAcceptDrops(true); // the viewport's; the tree never moves its own rows
    // Drag and drop events are delivered to the viewport, not the tree widget, so the filter sits
    // there.
    tree->viewport()->installEventFilter(this);
}

bool TTreeFileDrop::eventFilter(QObject * /*watched*/, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const bool taken = FAccepts() && drag->mimeData()->hasUrls() &&
                           !SortDroppedFiles(drag->mimeData()->urls()).IsEmpty();
        if (taken) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true; // the tree's own dropping (moving its rows) never runs
    }
    // Swallowed like enter and move, so the tree's drag handling never sees any part of a drag.
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const TDroppedFiles files = drop->mimeData()->hasUrls()
                                        ? SortDroppedFiles(drop->mimeData()->urls())
                                        : TDroppedFiles{};
        // accepts is asked again at the drop, since its answer can change while the drag is under
        // way.
        if (!FAccepts() || files.IsEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The event comes from the viewport, so its position is already in the viewport
        // coordinates itemAt expects; the target is null over empty space.
        FHandler(FTree->itemAt(drop->position().toPoint()), files);
        return true;
    }
    default:
        return false;
    }
}
