#include "platform/application/MessageBoxDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/application/Boxes.h"

namespace platform {

namespace {

// What Escape or closing the box answers: its Cancel or No, or OK where it has neither.
int CloseAnswer(int flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(const std::string& text, const std::string& caption, int flags)
    : closeAnswer_(CloseAnswer(flags)) {
  setWindowTitle(QString::fromStdString(caption));
  setObjectName("MessageBox");
  constexpr int kMargin = 20;
  const QString message = QString::fromStdString(text);
  auto* label = new QLabel(this);
  label->setObjectName("MessageText");
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setText(WrapForBox(message, label->font(), 2 * kMargin));
  label->setAccessibleName(message);  // read out whole, not line by line

  auto* buttons = new QDialogButtonBox(this);
  const auto addButton = [this, buttons](QDialogButtonBox::StandardButton which, int answer) {
    QPushButton* button = buttons->addButton(which);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    return button;
  };
  if ((flags & 0xF) == MB_YESNO) {
    addButton(QDialogButtonBox::Yes, IDYES);
    // A question that stops work is answered No unless Yes is chosen on purpose.
    addButton(QDialogButtonBox::No, IDNO)->setDefault(true);
  } else {
    addButton(QDialogButtonBox::Ok, IDOK)->setDefault(true);
    if ((flags & 0xF) == MB_OKCANCEL) addButton(QDialogButtonBox::Cancel, IDCANCEL);
  }

  constexpr int kTop = 16, kBottom = 12, kSpacing = 14;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kTop, kMargin, kBottom);
  layout->setSpacing(kSpacing);
  layout->addWidget(
      ScrollIfTooTall(label, kTop + kSpacing + buttons->sizeHint().height() + kBottom));
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageBoxDialog::reject() {
  done(closeAnswer_);
}

}  // namespace platform
