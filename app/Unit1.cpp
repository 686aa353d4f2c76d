#include "app/Unit1.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <optional>

#include "app/VersionInfo.h"
#include "channel/ConversionState.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/Shell.h"
#include "platform/application/TApplication.h"
#include "platform/widgets/SkinLook.h"

using namespace platform;

TForm1* Form1 = nullptr;
int32_t Busy = 0;
std::atomic<bool> CancelAsked{false};

// The directory the Open dialog starts in.
std::string OpenDir;

const char* const kWebsiteAddress = "https://www.zarvo.example/";
const char* const kWebsiteHost = "www.zarvo.example";

namespace {

constexpr const char* kCaption = "ZARVO A1.xx to A2.xx DataBase Converter v1.0";
constexpr uint32_t kFormColor = 15849933;     // CD D9 F1
constexpr uint32_t kCaptionColor = 10642496;  // 40 64 A2
constexpr uint32_t kBorderColor = 11170131;   // 53 71 AA

QFont DialogFont() {
  return SkinFont("MS Sans Serif", 11, true);
}

void PlaceChild(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

// The hint of the banner and the credit link.
QString GoToHint() {
  return QStringLiteral("Go To : %1").arg(kWebsiteHost);
}

// What a screen reader announces for a control: its caption, or for a control without
// one what it shows, and the hint that the mouse would show over it.
void Describe(QWidget* control, const QString& name, const QString& hint) {
  control->setAccessibleName(name);
  control->setAccessibleDescription(hint);
}

}  // namespace

// The window design, one part after the other: every control with its place, texts,
// hints, fonts and colours.
void TForm1::createWindow() {
  setObjectName("Form1");
  setFont(DialogFont());
  setPalette(QPalette(TColorToQColor(clBtnFace)));
  suiBuiltInFileTheme1 = new TsuiBuiltInFileTheme(this);
}

void TForm1::createFrame() {
  suiForm1 = new TsuiForm(this, suiBuiltInFileTheme1);
  suiForm1->setObjectName("suiForm1");
  PlaceChild(suiForm1, 0, 0, 474, 512);
  suiForm1->SetCaption(kCaption);
  suiForm1->setToolTip(kCaption);
  suiForm1->SetColor(kFormColor);
  suiForm1->SetCaptionFont(SkinFont("Tahoma", 11, true), kCaptionColor);
}

void TForm1::createBanner() {
  suiImagePanel1 = new TsuiImagePanel(suiForm1);
  suiImagePanel1->setObjectName("suiImagePanel1");
  PlaceChild(suiImagePanel1, 0, 48, 473, 57);
  suiImagePanel1->SetPicture(suiBuiltInFileTheme1, "banner");
  suiImagePanel1->setToolTip(GoToHint());
  suiImagePanel1->OnClick = [this](QObject* sender) { suiImagePanel1Click(sender); };
}

void TForm1::createSourcePanel() {
  Panel1 = new TsuiPanel(suiForm1);
  Panel1->setObjectName("Panel1");
  PlaceChild(Panel1, 0, 112, 473, 81);
  Panel1->SetCaption("Panel1");
  Panel1->setToolTip("Open an A1.xx channel file");
  Panel1->SetColor(clWhite);
  Panel1->SetBorderColor(kBorderColor);
  Panel1->SetCaptionColor(kCaptionColor);

  Edit1 = new TsuiEdit(Panel1);
  Edit1->setObjectName("Edit1");
  PlaceChild(Edit1, 8, 42, 329, 20);
  Edit1->setReadOnly(true);
  Edit1->setAcceptDrops(false);  // drops fall through to the window
  Edit1->setFont(DialogFont());

  Open = new TsuiButton(Panel1);
  Open->setObjectName("Open");
  PlaceChild(Open, 344, 32, 120, 40);
  Open->setText("Open");
  Open->SetFileTheme(suiBuiltInFileTheme1);
  Open->SetGlyph("glyph-open", QSize(28, 28));
  Open->SetSpacing(20);
  Open->SetFontColor(TColorToQColor(kCaptionColor));
  Open->OnClick = [this](QObject* sender) { OpenClick(sender); };
}

void TForm1::createConvertButton() {
  Convert = new TsuiButton(suiForm1);
  Convert->setObjectName("Convert");
  PlaceChild(Convert, 177, 224, 120, 40);
  Convert->setText("Convert");
  Convert->setToolTip("Begin Conversion");
  Convert->setEnabled(false);
  Convert->SetFileTheme(suiBuiltInFileTheme1);
  Convert->SetGlyph("glyph-convert", QSize(56, 28));
  Convert->SetSpacing(20);
  Convert->SetFontColor(TColorToQColor(kCaptionColor));
  Convert->OnClick = [this](QObject* sender) { ConvertClick(sender); };
}

// In the gap between Convert and the status frame; hidden but during a run.
void TForm1::createProgressBar() {
  ProgressBar1 = new TsuiProgressBar(suiForm1);
  ProgressBar1->setObjectName("ProgressBar1");
  PlaceChild(ProgressBar1, 8, 269, 457, 14);
  ProgressBar1->setFont(DialogFont());
  ProgressBar1->SetBorderColor(kBorderColor);
  ProgressBar1->hide();
}

void TForm1::createStatusWindow() {
  GroupBox1 = new TsuiGroupBox(suiForm1);
  GroupBox1->setObjectName("GroupBox1");
  PlaceChild(GroupBox1, 0, 288, 473, 169);
  GroupBox1->setTitle("Status Window");
  GroupBox1->setToolTip("Status");
  GroupBox1->setFont(DialogFont());
  GroupBox1->SetLook(kBorderColor, kCaptionColor);

  Memo1 = new TsuiMemo(GroupBox1);
  Memo1->setObjectName("Memo1");
  PlaceChild(Memo1, 8, 16, 457, 145);
  Memo1->setToolTip("Status");
  Memo1->setFont(DialogFont());
  Memo1->SetBorderColor(kBorderColor);
  Memo1->Lines->Add("");
  Memo1->setAcceptDrops(false);
  Memo1->viewport()->setAcceptDrops(false);
}

void TForm1::createCreditLink() {
  suiURLLabel1 = new TsuiURLLabel(suiForm1);
  suiURLLabel1->setObjectName("suiURLLabel1");
  PlaceChild(suiURLLabel1, 80, 464, 294, 37);
  suiURLLabel1->setText("by ZARVO");
  suiURLLabel1->setAlignment(Qt::AlignCenter);
  suiURLLabel1->setToolTip(GoToHint());
  suiURLLabel1->SetURL(kWebsiteAddress);
  QFont linkFont = SkinFont("MS Sans Serif", 32, true);
  linkFont.setUnderline(true);
  suiURLLabel1->setFont(linkFont);
}

void TForm1::createDialogs() {
  OpenDialog1 = new TOpenDialog(this);
  suiMessageDialog1 = new TsuiMessageDialog(this);
}

// What a screen reader announces for each control, and the order Tab takes: banner,
// source panel (field, then Open), Convert, status frame (log).
void TForm1::describeControls() {
  const QString openHint = Panel1->toolTip();
  Describe(this, kCaption, QString());
  Describe(suiForm1, kCaption, kCaption);
  Describe(suiImagePanel1, QStringLiteral("ZARVO website"), GoToHint());
  Describe(Panel1, QStringLiteral("Panel1"), openHint);
  Describe(Edit1, QStringLiteral("Channel file"), openHint);
  Describe(Open, QStringLiteral("Open"), openHint);
  Describe(Convert, QStringLiteral("Convert"), Convert->toolTip());
  Describe(ProgressBar1, QStringLiteral("Conversion progress"), QString());
  Describe(GroupBox1, QStringLiteral("Status Window"), GroupBox1->toolTip());
  Describe(Memo1, QStringLiteral("Status log"), Memo1->toolTip());
  Describe(suiURLLabel1, suiURLLabel1->text(), GoToHint());

  QWidget::setTabOrder(suiImagePanel1, Edit1);
  QWidget::setTabOrder(Edit1, Open);
  QWidget::setTabOrder(Open, Convert);
  QWidget::setTabOrder(Convert, Memo1);
  // The keyboard starts on Open, the first step, not on the banner: Enter right after
  // start picks a file rather than opening the website.
  Open->setFocus(Qt::OtherFocusReason);
}

// Ctrl+O is Open, as a press of the button (with its busy gate); Ctrl+Q closes the window
// the way its close button does.
void TForm1::createShortcuts() {
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, Open,
          &QAbstractButton::click);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
          &QWidget::close);
}

void TForm1::connectWindowEvents() {
  // A close asked for during a conversion asks whether to cancel it: if so, the close
  // waits until the run has ended, so the window is never destroyed under the worker;
  // if not, the window stays and the run goes on.
  OnCloseQuery = [this] {
    if (Busy == 0) return CloseAction::Close;
    const bool cancel = AskToCancel();
    // The run may have ended while the question was asked.
    if (Busy == 0) return cancel ? CloseAction::Close : CloseAction::Refuse;
    return cancel ? CloseAction::Hold : CloseAction::Refuse;
  };
  OnCreate = [this](QObject* sender) { FormCreate(sender); };
  setAcceptDrops(true);
  SetFixedClientSize(474, 512);
}

// The application's icon, for the window, its caption bar and every box: the last part,
// as its pictures were read on a second core while the rest of the window was built.
void TForm1::showIcon() {
  const QIcon icon = version_info::MainIcon();
  QApplication::setWindowIcon(icon);
  setWindowIcon(icon);
  suiForm1->SetIcon(icon);
}

namespace {

// The one local file that a drag carries, or nothing when it carries anything else:
// several items, a folder, a remote address or text alone.
std::optional<std::string> DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = QDir::cleanPath(urls.front().toLocalFile());
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  return path.toStdString();
}

// A drop is taken as a copy, whatever the drag proposed: a file manager that offered
// a move would otherwise remove the file it dragged.
bool TakeAsCopy(QDropEvent* event) {
  if (!DraggedFile(event->mimeData()) || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

TForm1::TForm1() {
  createWindow();
  createFrame();
  createBanner();
  createSourcePanel();
  createConvertButton();
  createProgressBar();
  createStatusWindow();
  createCreditLink();
  createDialogs();
  describeControls();
  createShortcuts();
  connectWindowEvents();
  showIcon();
  SetConversionHost(this);
}

TForm1::~TForm1() {
  SetConversionHost(nullptr);
}

void TForm1::AddStatusLine(const std::string& line) {
  Memo1->Lines->Add(line);
}

void TForm1::ShowMessageBox(const std::string& caption, const std::string& text,
                            BoxButtons buttons) {
  Application->MessageBox(text, caption, buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK);
}

void TForm1::SetConvertEnabled(bool enabled) {
  Convert->SetEnabled(enabled);
}

void TForm1::ShowErrorDialog(const std::string& caption, const std::string& text) {
  suiMessageDialog1->SetCaption(caption);
  suiMessageDialog1->SetText(text);
  suiMessageDialog1->ShowModal();
}

int32_t TForm1::GetBusy() const {
  return Busy;
}

void TForm1::ShowProgress(int32_t percent) {
  ProgressBar1->SetPosition(percent);
}

bool TForm1::CancelRequested() const {
  return CancelAsked.load();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  TakeAsCopy(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(event)) return;
  // The command runs once the drop has been answered: its boxes are modal, and the
  // program the file came from must not wait for them to be closed.
  QMetaObject::invokeMethod(
      this, [this, path = *DraggedFile(event->mimeData())] { OpenDroppedFile(path); },
      Qt::QueuedConnection);
}

void TForm1::FormCreate(QObject*) {
  Memo1->Lines->Delete(0);
  Form1->Memo1->Lines->Add("Please Select A ZARVO Channel File.");
  Convert->SetEnabled(false);
  Edit1->SetText("Open a ZARVO Channel File");
  // A directory too long for the query leaves no text: the dialog then starts in its
  // own default place.
  char buf[200] = {};
  if (getcwd(buf, 199) == nullptr) buf[0] = '\0';
  OpenDir = buf;
  Busy = 0;
}

void TForm1::suiImagePanel1Click(QObject*) {
  ShellExecute(this, "open", kWebsiteAddress, nullptr, nullptr, SW_SHOWNORMAL);
}
