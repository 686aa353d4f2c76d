/*
 * Registers a factory that gives Qt's accessibility layer a description for four skinned control
 * classes. The factory matches the class name Qt passes, confirms the object's type with
 * qobject_cast, and returns a window, link or grouping interface. For anything else it returns
 * null, leaving Qt to its own descriptions. Each link carries its control's Click as its press
 * action.
 */
#include "platform/widgets/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <functional>

#include "platform/application/TForm.h"
#include "platform/widgets/TsuiImagePanel.h"
#include "platform/widgets/TsuiPanel.h"
#include "platform/widgets/TsuiURLLabel.h"

namespace platform {

namespace {

// A control that opens an address: announced as a link, pressed by its press action.
class LinkAccessible : public QAccessibleWidget {
 public:
  LinkAccessible(QWidget* widget, std::function<void()> press)
      : QAccessibleWidget(widget, QAccessible::Link), press_(std::move(press)) {}

  // The press action comes first, ahead of the actions the base widget offers.
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      press_();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  std::function<void()> press_;
};

QAccessibleInterface* DescribeSkinnedControl(const QString& className, QObject* object) {
  if (className == QLatin1String("platform::TForm")) {
    // A frameless top-level widget would otherwise be a nameless "filler".
    if (auto* form = qobject_cast<TForm*>(object)) {
      return new QAccessibleWidget(form, QAccessible::Window);
    }
  } else if (className == QLatin1String("platform::TsuiURLLabel")) {
    if (auto* label = qobject_cast<TsuiURLLabel*>(object)) {
      // Assistive technology's press action calls the label's own Click.
      return new LinkAccessible(label, [label] { label->Click(); });
    }
  } else if (className == QLatin1String("platform::TsuiImagePanel")) {
    if (auto* panel = qobject_cast<TsuiImagePanel*>(object)) {
      return new LinkAccessible(panel, [panel] { panel->Click(); });
    }
  } else if (className == QLatin1String("platform::TsuiPanel")) {
    if (auto* panel = qobject_cast<TsuiPanel*>(object)) {
      return new QAccessibleWidget(panel, QAccessible::Grouping);
    }
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // A second call returns here, so the factory is never installed twice.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(DescribeSkinnedControl);
}

}  // namespace platform
