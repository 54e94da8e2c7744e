#pragma once

#include "CheckedChoice.h"
#include "SettingsStore.h"
#include "StoredChoice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QString>
#include <functional>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;

namespace kestrana {

// Pieces of the settings forms: grouped sections with captions, and controls bound to the
// application's settings in both directions (a change made elsewhere, such as in the menu, shows
// at once; a change made here is written through SettingsStore so open windows redraw).

// A framed section of a form whose rows are labelled on the left.
QGroupBox* formSection(QFormLayout** rows);

// The help text under a control: small, wrapped, in the secondary colour.
QLabel* caption(const QString& text);

// Shows the stored value of `key` (false when absent) and stores every click.
void bindToggle(QCheckBox* toggle, const QString& key);

// Calls `show` now and whenever the setting `key` changes, for as long as `context` lives.
void followSetting(QObject* context, const QString& key, const std::function<void()>& show);

template <typename Choice> int caseIndex(Choice choice) {
    const auto& cases = allCases<Choice>();
    for (int i = 0; i < int(cases.size()); ++i) {
        if (cases[i].first == choice) {
            return i;
        }
    }
    return 0;
}

template <typename Choice> Choice caseAt(int index) {
    return allCases<Choice>().at(index).first;
}

// A group of buttons, one per case in case order (button id = case index), showing the stored
// choice. Checking a button stores its choice when it differs from the stored one, and then runs
// `changed`.
template <typename Choice>
void bindChoice(QButtonGroup* group, const std::function<void(Choice)>& changed = {}) {
    const QString key = QString::fromLatin1(StoredChoice<Choice>::key);
    followSetting(group, key, [group] {
        group->button(caseIndex(SettingsStore::shared().choice<Choice>()))->setChecked(true);
    });
    onChecked(group, group, [changed](int id) {
        const Choice choice = caseAt<Choice>(id);
        if (SettingsStore::shared().choice<Choice>() == choice) {
            return;
        }
        SettingsStore::shared().setChoice(choice);
        if (changed) {
            changed(choice);
        }
    });
}

// A pop-up menu, one item per case in case order, showing the stored choice and storing the
// user's.
template <typename Choice> void bindChoice(QComboBox* box) {
    const QString key = QString::fromLatin1(StoredChoice<Choice>::key);
    followSetting(box, key, [box] {
        box->setCurrentIndex(caseIndex(SettingsStore::shared().choice<Choice>()));
    });
    QObject::connect(box, &QComboBox::activated, box,
                     [](int index) { SettingsStore::shared().setChoice(caseAt<Choice>(index)); });
}

} // namespace kestrana
