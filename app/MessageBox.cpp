#include "app/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const QString InfoCaption = QStringLiteral("信息");
const QString ErrorCaption = QStringLiteral("错误");
const QString OkText = QStringLiteral("确定");
const QString CancelText = QStringLiteral("取消");

// The title as the window system writes it: Qt puts the program's name after a window's own
// title.
QString ShownTitle(const QWidget &box) {
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = box.windowTitle();
    if (name.isEmpty() || title.endsWith(name)) {
        return title;
    }
    return title + QStringLiteral(" \u2014 ") + name;
}

} // namespace

// Keeps a box at least as wide as its title needs, so that the window manager does not cut
// it ("信… 器"): the title in the wider of the title and the box fonts, and room for the
// frame's icon and buttons. A spacer in the layout holds the width, since a message box sets
// its own size whenever it is shown.
void MessageBox::MakeRoomForTitle(QDialog &box) {
    const QFontMetrics boxFont(box.font());
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const QString title = ShownTitle(box);
    const int titleWidth =
        std::max(boxFont.horizontalAdvance(title), titleFont.horizontalAdvance(title));
    const int frameRoom = 8 * std::max(boxFont.height(), titleFont.height());
    QLayout *layout = box.layout();
    if (layout == nullptr) {
        return;
    }
    const QMargins margins = layout->contentsMargins();
    auto *room = new QSpacerItem(titleWidth + frameRoom - margins.left() - margins.right(), 0,
                                 QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (auto *column = qobject_cast<QBoxLayout *>(layout)) {
        column->addSpacerItem(room);
    } else {
        delete room;
    }
}

namespace {

void PrepareBox(QMessageBox &box) {
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
}

// Shows a prepared box with all its buttons; the box's own size follows its title as well.
void Run(QMessageBox &box) {
    MessageBox::MakeRoomForTitle(box);
    box.exec();
}

// The error box with its details always in sight: the message on top, the technical
// details below in a small read-only text.
class TErrorDialog : public QDialog {
public:
    TErrorDialog(QWidget *parent, const QString &text, const QString &details) : QDialog(parent) {
        setObjectName(QStringLiteral("ErrorDialog"));
        setWindowTitle(ErrorCaption);
        setModal(true);

        auto *icon = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);

        auto *message = new QLabel(text, this);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);

        auto *top = new QHBoxLayout;
        top->addWidget(icon);
        top->addWidget(message, 1);

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(top);
        if (!details.isEmpty()) {
            layout->addWidget(new QLabel(QStringLiteral("详细信息："), this));
            auto *box = new QPlainTextEdit(details, this);
            box->setReadOnly(true);
            box->setMinimumWidth(420);
            box->setFixedHeight(box->fontMetrics().lineSpacing() * 6 + 12);
            layout->addWidget(box);
        }
        auto *buttons = new QDialogButtonBox(this);
        QPushButton *ok = buttons->addButton(OkText, QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        MessageBox::MakeRoomForTitle(*this);
    }
};

} // namespace

namespace MessageBox {

void Notice(QWidget *parent, const QString &text) {
    if (TMessageBoxHook::Record({TMessageBoxHook::TKind::Notice, text, {}})) {
        return;
    }
    EchoToStandardError(InfoCaption, text);
    QMessageBox box(QMessageBox::Information, InfoCaption, text, QMessageBox::NoButton, parent);
    PrepareBox(box);
    QPushButton *ok = box.addButton(OkText, QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    Run(box);
}

bool Ask(QWidget *parent, const QString &text) {
    return Choose(parent, text, OkText, CancelText);
}

bool Choose(QWidget *parent, const QString &text, const QString &yes, const QString &no) {
    if (const std::optional<TMessageBoxAnswer> answer =
            TMessageBoxHook::Answer({TMessageBoxHook::TKind::Question, text, {}})) {
        return answer->IsYes();
    }
    EchoToStandardError(InfoCaption, text);
    QMessageBox box(QMessageBox::Information, InfoCaption, text, QMessageBox::NoButton, parent);
    PrepareBox(box);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton *noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(yesButton);
    box.setEscapeButton(noButton);
    Run(box);
    return box.clickedButton() == yesButton;
}

TSaveChoice AskToSave(QWidget *parent, const QString &text) {
    if (const std::optional<TMessageBoxAnswer> answer =
            TMessageBoxHook::Answer({TMessageBoxHook::TKind::SaveQuestion, text, {}})) {
        switch (answer->Button) {
        case TMessageBoxAnswer::TButton::Yes:
            return TSaveChoice::Save;
        case TMessageBoxAnswer::TButton::No:
            return TSaveChoice::Discard;
        case TMessageBoxAnswer::TButton::Cancel:
            break;
        }
        return TSaveChoice::Cancel;
    }
    EchoToStandardError(InfoCaption, text);
    QMessageBox box(QMessageBox::Information, InfoCaption, text, QMessageBox::NoButton, parent);
    PrepareBox(box);
    QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(CancelText, QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("SaveButton"));
    discard->setObjectName(QStringLiteral("DiscardButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    box.setDefaultButton(save);
    // Esc and the frame's close button give the escape button: nothing is lost.
    box.setEscapeButton(cancel);
    Run(box);
    if (box.clickedButton() == save) {
        return TSaveChoice::Save;
    }
    if (box.clickedButton() == discard) {
        return TSaveChoice::Discard;
    }
    return TSaveChoice::Cancel;
}

void Error(QWidget *parent, const QString &text, const QString &details) {
    if (TMessageBoxHook::Record({TMessageBoxHook::TKind::Error, text, details})) {
        return;
    }
    EchoToStandardError(ErrorCaption,
                        details.isEmpty() ? text : text + QStringLiteral(" | ") + details);
    TErrorDialog dialog(parent, text, details);
    dialog.exec();
}

void EchoToStandardError(const QString &title, const QString &text) {
    QString line = QStringLiteral("mxreader: %1: %2").arg(title, text);
    // One line whatever the text holds.
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace MessageBox
