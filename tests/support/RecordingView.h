/*
 * Stands in for the main window: each setter stores its value under a component or list name, and
 * the Text, Enabled and Visible readers let tests check the resulting state without widgets.
 */
#pragma once
#include "model/uMainWindowView.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// The main window as the observers see it, keeping what they wrote component by component.
class RecordingView : public TMainWindowView {
public:
    // A component nobody has written reads as empty text, enabled and visible.
    struct Component {
        QString Text;
        bool Enabled = true;
        bool Visible = true;
    };

    QMap<QString, Component> Components;
    // Five header sections, preset empty; SetHeaderSectionText needs a section from 0 to 4.
    QStringList Headers = QStringList(5, QString());
    QMap<QString, QStringList> Lists;
    std::vector<int> ClickedRows;

    void SetComponentText(const QString& c, const QString& text) override { Components[c].Text = text; }
    void SetComponentEnabled(const QString& c, bool enabled) override { Components[c].Enabled = enabled; }
    void SetComponentVisible(const QString& c, bool visible) override { Components[c].Visible = visible; }
    void SetHeaderSectionText(int section, const QString& text) override { Headers[section] = text; }
    void ClearList(const QString& list) override { Lists[list].clear(); }
    void AppendListItem(const QString& list, const QString& text) override { Lists[list].append(text); }
    // value() here and in the readers below looks up without inserting, so asking about an unknown
    // name adds no entry and yields the defaults or a count of 0.
    int ListCount(const QString& list) const override { return static_cast<int>(Lists.value(list).size()); }
    void SelectRowAsClicked(int row) override { ClickedRows.push_back(row); }

    QString Text(const char* c) const { return Components.value(QString::fromLatin1(c)).Text; }
    bool Enabled(const char* c) const { return Components.value(QString::fromLatin1(c)).Enabled; }
    bool Visible(const char* c) const { return Components.value(QString::fromLatin1(c)).Visible; }
};
