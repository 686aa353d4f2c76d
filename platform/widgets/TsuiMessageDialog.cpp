/*
 * Builds and shows a skinned message box with a caption, plain text and one OK button. SetCaption,
 * SetText and ShowModal touch the stored strings only inside RunOnUiThread, so the UI thread alone
 * reads and writes them. ShowModal copies both and hands ShowBox an MB_OK request together with a
 * builder that makes the dialog from those copies.
 */
#include "platform/widgets/TsuiMessageDialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/application/Boxes.h"
#include "platform/threads/UiThread.h"
#include "platform/widgets/SkinLook.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

namespace {

// The skinned box itself: a frameless dialog with a caption bar of its own.
QDialog* BuildDialog(const std::string& caption, const std::string& text) {
  // There is no parent and no window frame; the title label below serves as the caption bar.
  auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setObjectName("suiMessageDialog");
  dialog->setWindowTitle(QString::fromStdString(caption));
  dialog->setStyleSheet(TsuiBuiltInFileTheme::MessageDialogStyleSheet());

  auto* title = new QLabel(QString::fromStdString(caption), dialog);
  title->setObjectName("DialogCaption");
  title->setFont(SkinFont("Tahoma", 11, true));

  // The text's margins: the frame's line and the body's space on either side.
  constexpr int kBodyMargin = 20, kFrame = 1;
  const QString whole = QString::fromStdString(text);
  auto* message = new QLabel(dialog);
  message->setObjectName("MessageText");
  message->setTextFormat(Qt::PlainText);
  message->setFont(SkinFont("MS Sans Serif", 11, false));
  // The width handed to WrapForBox is 2 * (20 + 1) = 42, the room that both side margins and frame
  // lines take.
  message->setText(WrapForBox(whole, message->font(), 2 * (kBodyMargin + kFrame)));
  message->setAccessibleName(whole);  // read out whole, not line by line

  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setCursor(Qt::PointingHandCursor);
  ok->setDefault(true);
  // OK ends the dialog with 1.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });

  constexpr int kBottom = 12, kSpacing = 16, kButtonHeight = 24;  // as the style sheet has it
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(kFrame, kFrame, kFrame, kBottom);
  layout->setSpacing(kSpacing);
  layout->addWidget(title);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(kBodyMargin, 0, kBodyMargin, 0);
  // This is the height everything but the text needs. With a 30-pixel caption and a 24-pixel
  // button it is 1 + 30 + 2 * 16 + 24 + 12 = 99, and ScrollIfTooTall weighs the text against it.
  const int chrome = kFrame + title->sizeHint().height() + 2 * kSpacing +
                     std::max(ok->sizeHint().height(), kButtonHeight) + kBottom;
  body->addWidget(ScrollIfTooTall(message, chrome));
  layout->addLayout(body);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The dialog takes exactly the size its layout asks for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return dialog;
}

}  // namespace

TsuiMessageDialog::TsuiMessageDialog(QObject* parent) : QObject(parent) {}

void TsuiMessageDialog::SetCaption(const std::string& caption) {
  RunOnUiThread([&] { caption_ = caption; });
}

void TsuiMessageDialog::SetText(const std::string& text) {
  RunOnUiThread([&] { text_ = text; });
}

int TsuiMessageDialog::ShowModal() {
  std::string caption, text;
  RunOnUiThread([&] {
    caption = caption_;
    text = text_;
  });
  return ShowBox({text, caption, MB_OK}, [caption, text] { return BuildDialog(caption, text); });
}

}  // namespace platform
