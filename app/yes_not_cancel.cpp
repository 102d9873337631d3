#include "app/yes_not_cancel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pc {

namespace {

// exec() results; a rejected dialog (Cancel, Escape, the close box) gives 0.
constexpr int kYes = 1;
constexpr int kNo = 2;

} // namespace

TYesNotCancel::TYesNotCancel(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MessageLabel = new QLabel(this);
    YesButton = new QPushButton(this);
    NoButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    MessageLabel->setObjectName("MessageLabel");
    YesButton->setObjectName("YesButton");
    NoButton->setObjectName("NoButton");
    CancelButton->setObjectName("CancelButton");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessageLabel, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(YesButton, &QPushButton::clicked, this, [this] { done(kYes); });
    connect(NoButton, &QPushButton::clicked, this, [this] { done(kNo); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    OnCreateYesNotCancelDialog();
}

void TYesNotCancel::OnCreateYesNotCancelDialog() {
    setWindowTitle("Confirm");
    QFont bold = MessageLabel->font();
    bold.setBold(true);
    MessageLabel->setFont(bold);
    MessageLabel->setText("Save changes?");
    YesButton->setFont(bold);
    YesButton->setText("OK");
    YesButton->setDefault(true);
    NoButton->setText("No");
    CancelButton->setText("Cancel");
    YesButton->setToolTip("Save the input, then close");
    NoButton->setToolTip("Close without saving");
    CancelButton->setToolTip("Keep the window open");
}

TAnswer TYesNotCancel::Answer() const {
    switch (result()) {
    case kYes:
        return TAnswer::Yes;
    case kNo:
        return TAnswer::No;
    default:
        return TAnswer::Cancel;
    }
}

TAnswer TYesNotCancel::Ask(QWidget* parent) {
    TYesNotCancel dialog(parent);
    dialog.exec();
    return dialog.Answer();
}

} // namespace pc
