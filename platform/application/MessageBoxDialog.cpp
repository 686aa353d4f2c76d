#include "platform/application/MessageBoxDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/application/Boxes.h"

namespace platform {

MessageBoxDialog::MessageBoxDialog(const std::string& text, const std::string& caption, int flags)
    : closeAnswer_((flags & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK) {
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
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
  if ((flags & 0xF) == MB_OKCANCEL) {
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  }
  ok->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, 16, kMargin, 12);
  layout->setSpacing(14);
  layout->addWidget(label);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageBoxDialog::reject() {
  done(closeAnswer_);
}

}  // namespace platform
