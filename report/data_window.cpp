#include "report/data_window.h"

#include "report/report.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace pc {

namespace {

// Below this size the memo takes the text at once, without a worker.
constexpr std::size_t kComposedAbove = 1 << 20;
// Of a larger text, about this much is shown while the rest is laid out.
constexpr std::size_t kBeginning = 64 << 10;
// The worker inserts the text in pieces of about this size, cut at line
// ends, and looks for a cancellation between them.
constexpr std::size_t kPiece = 1 << 20;

} // namespace

TDataWindow::TDataWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("DataWindow");
    resize(643, 565);
    Data1 = new QPlainTextEdit(this);
    Data1->setObjectName("Data1");
    Data1->setReadOnly(true);
    Data1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Data1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Data1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Microsoft Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    Data1->setFont(font);
    // The memo follows the window's size at 4 pixels from every side.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Data1);
    auto* menus = new QMenuBar(this);
    SaveReport1 =
        menus->addMenu("&File")->addAction("&Save Report...", this, &TDataWindow::OnSaveReport);
    SaveReport1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    layout->setMenuBar(menus);
}

void TDataWindow::OnSaveReport() {
    const QString proposed = "report.txt";
    const QString name = saveDialog
                             ? saveDialog(proposed)
                             : QFileDialog::getSaveFileName(this, "Save Report", proposed,
                                                            "Text File (*.txt);;All Files (*)");
    if (name.isEmpty()) return;
    const QByteArray bytes = Text().toLatin1();
    QSaveFile file(name);
    if (!(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()))
        QMessageBox::warning(this, "Save Report", name + ": " + file.errorString());
}

TDataWindow::~TDataWindow() {
    StopComposer();
}

void TDataWindow::WriteData(const std::string& crlfText) {
    SetText(crlfText);
}

void TDataWindow::ShowFailure() {
    SetText(kFailedReportText);
}

QString TDataWindow::Text() const {
    if (hasPending)
        return QString::fromLatin1(pending.data(), static_cast<qsizetype>(pending.size()));
    if (composing)
        return QString::fromLatin1(composing->data(), static_cast<qsizetype>(composing->size()));
    return Data1->toPlainText();
}

void TDataWindow::SetText(const std::string& crlfText) {
    StopComposer(); // its text is out of date
    // The editor keeps lines, not line ends; CR LF would show the CR.
    pending = WithLfLineEnds(crlfText);
    hasPending = true;
    if (isVisible()) ShowPending();
}

void TDataWindow::StopComposer() {
    cancelComposer = true;
    if (composer.joinable()) composer.join();
    cancelComposer = false;
    composing.reset();
    const std::lock_guard<std::mutex> lock(composedLock);
    composed.reset();
}

void TDataWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowPending();
}

void TDataWindow::ShowPending() {
    if (!hasPending) return;
    hasPending = false;
    if (pending.size() <= kComposedAbove) {
        Data1->setPlainText(
            QString::fromLatin1(pending.data(), static_cast<qsizetype>(pending.size())));
        std::string().swap(pending);
        Data1->repaint();
        return;
    }
    StopComposer();
    // No earlier report stays on view while this one is laid out: its
    // beginning does, which the memo takes at once.
    const std::size_t lineEnd = pending.find('\n', kBeginning);
    const std::size_t shown = lineEnd == std::string::npos ? pending.size() : lineEnd + 1;
    Data1->setPlainText(QString::fromLatin1(pending.data(), static_cast<qsizetype>(shown)) +
                        QString("\n... (the rest of the report, %1 characters in all, is "
                                "being laid out)\n")
                            .arg(pending.size()));
    Data1->repaint();
    composing = std::make_shared<const std::string>(std::move(pending));
    std::string().swap(pending);
    // A text document belongs to the thread that makes it; this one is made
    // on the worker and handed to the interface thread when it is complete.
    composer = std::thread([this, text = composing, font = Data1->font(), owner = thread(),
                            option = Data1->document()->defaultTextOption()] {
        auto document = std::make_unique<QTextDocument>();
        document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
        document->setDefaultFont(font);
        document->setDefaultTextOption(option);
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document.get());
        for (std::size_t from = 0; from < text->size();) {
            if (cancelComposer) return;
            std::size_t to = std::min(text->size(), from + kPiece);
            const std::size_t lineEnd = text->find('\n', to);
            to = lineEnd == std::string::npos ? text->size() : lineEnd + 1;
            cursor.insertText(
                QString::fromLatin1(text->data() + from, static_cast<qsizetype>(to - from)));
            from = to;
        }
        // The memo lays the document out again when it takes it over, and
        // makes a text layout for every line that has none: made here, they
        // spare the interface thread most of that.
        for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next()) {
            if (cancelComposer) return;
            b.layout();
        }
        document->moveToThread(owner);
        {
            const std::lock_guard<std::mutex> lock(composedLock);
            composed = std::move(document);
        }
        QMetaObject::invokeMethod(
            this, [this] { TakeComposedDocument(); }, Qt::QueuedConnection);
    });
}

void TDataWindow::TakeComposedDocument() {
    std::unique_ptr<QTextDocument> document;
    {
        const std::lock_guard<std::mutex> lock(composedLock);
        document = std::move(composed);
    }
    if (!document) return;                    // cancelled after it was posted
    if (composer.joinable()) composer.join(); // it has nothing left to do
    composing.reset();
    // The memo owns the documents it is given from here; the one it had goes.
    // (The memo's first document belongs to the memo, which deletes it itself.)
    QTextDocument* old = Data1->document();
    const bool ours = old->parent() == Data1;
    document->setParent(Data1);
    Data1->setDocument(document.release());
    if (ours) delete old;
    Data1->update();
}

} // namespace pc
