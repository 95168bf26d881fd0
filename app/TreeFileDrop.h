#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

// What a drop of files brings the library: text files and folders for the batch import,
// article packages for the package import.
struct TDroppedFiles {
    QStringList Texts;    // txt files (any letter case) and folders, in the drop's order
    QStringList Packages; // eap files (any letter case)
    bool IsEmpty() const { return Texts.isEmpty() && Packages.isEmpty(); }
};

// The local files of a drop by what they are; a file of another kind and an address that
// names no local file are left out.
TDroppedFiles SortDroppedFiles(const QList<QUrl> &urls);

// Lets the library tree take files dropped on it from the desktop or a file manager. A drop is
// taken only while `accepts` says so (a library that can be written) and only when it brings
// something SortDroppedFiles keeps; the handler gets the node under the drop (null on empty
// space) and the files, while the drop event is handled.
class TTreeFileDrop : public QObject {
public:
    using THandler = std::function<void(QTreeWidgetItem *target, const TDroppedFiles &files)>;

    TTreeFileDrop(QTreeWidget *tree, std::function<bool()> accepts, THandler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *FTree;
    std::function<bool()> FAccepts;
    THandler FHandler;
};
