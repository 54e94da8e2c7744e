#include "ChartsSettingsTab.h"

#include "ChartStyle.h"
#include "SettingsForm.h"
#include "SymbolIcon.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrana {

ChartsSettingsTab::ChartsSettingsTab(QWidget* parent)
    : QWidget(parent), chartStyle_(new QButtonGroup(this)) {
    QFormLayout* rows = nullptr;
    QGroupBox* section = formSection(&rows);
    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    for (const auto& [style, text] : allCases<ChartStyle>()) {
        auto* button = new QRadioButton(title(style));
        button->setIcon(symbolIcon(symbol(style)));
        column->addWidget(button);
        chartStyle_->addButton(button, caseIndex(style));
    }
    bindChoice<ChartStyle>(chartStyle_);
    rows->addRow(tr("Families chart:"), choices);
    rows->addRow(caption(tr("Bars keep the families in order and show the counts; pie and donut "
                            "show shares. Every family keeps the same colour in all three, and "
                            "the table under the chart always has the exact numbers.")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(section);
    layout->addStretch();
}

} // namespace kestrana
