#include "PlaceholderView.h"

#include "DecorativeSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrana {

namespace {

constexpr int symbolSize = 48;
constexpr int textWidth = 360;

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // An error text is shown verbatim, whatever it holds.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

PlaceholderView::PlaceholderView(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent), column_(new QWidget(this)), title_(centredLabel(column_)),
      description_(centredLabel(column_)),
      symbol_(std::make_unique<DecorativeSymbol>(symbol, symbolSize)) {
    // The column takes the width it may up to its maximum, centred between two stretches;
    // wrapping labels aligned on their own would shrink to a word.
    column_->setMaximumWidth(textWidth);
    auto* row = new QHBoxLayout(this);
    row->addStretch(1);
    row->addWidget(column_, 100);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch();

    layout->addItem(symbol_->room());

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setText(title);
    layout->addWidget(title_);

    // The secondary colour comes from the palette at paint time, so it follows the appearance.
    description_->setForegroundRole(QPalette::PlaceholderText);
    description_->setVisible(false);
    layout->addWidget(description_);
    layout->addStretch();
}

PlaceholderView::~PlaceholderView() = default;

void PlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    symbol_->paint(painter, column_->pos());
}

QString PlaceholderView::title() const {
    return title_->text();
}

QString PlaceholderView::description() const {
    return description_->text();
}

void PlaceholderView::setDescription(const QString& description) {
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

QPushButton* PlaceholderView::setDefaultAction(const QString& text) {
    button_ = new QPushButton(text, column_);
    button_->setDefault(true);
    auto* box = static_cast<QVBoxLayout*>(column_->layout());
    box->insertWidget(box->count() - 1, button_, 0, Qt::AlignHCenter);
    // Outside a dialog a default button does not take Return by itself.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, button_, &QPushButton::click);
    }
    return button_;
}

} // namespace kestrana
