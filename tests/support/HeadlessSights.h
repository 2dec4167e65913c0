// Sights for the project codec without windows or cameras: plain sight views with their records.
#pragma once

#include "CSightView.h"
#include "ProjectFile.h"

#include <QSet>

#include <memory>
#include <vector>

/// Opens every virtual module and the physical modules named in `cameras`; any other record
/// falls back to Mockgrab on "defacam", as the application does.
class HeadlessSights : public ProjectSights {
public:
    struct Sight {
        std::unique_ptr<CSightView> view;
        QString module;       ///< what the sight runs on
        QString openedFrom;   ///< the source it was opened with
        ProjectSightRecord record;  ///< what a save stores
        QString frameFile;
    };

    QSet<QString> cameras;
    std::vector<Sight> sights;

    /// A sight of our own making, stored with `record`.
    CSightView* Add(const QString& name, const ProjectSightRecord& record)
    {
        Sight s;
        s.view = std::make_unique<CSightView>();
        s.view->SetName(name);
        s.module = record.module;
        s.record = record;
        sights.push_back(std::move(s));
        return sights.back().view.get();
    }

    int Count() const override { return static_cast<int>(sights.size()); }
    CSightView* View(int index) const override { return sights[std::size_t(index)].view.get(); }
    ProjectSightRecord Record(int index) const override { return sights[std::size_t(index)].record; }

    CSightView* Open(int kind, const QString& module, const QString& source) override
    {
        Sight s;
        s.view = std::make_unique<CSightView>();
        s.openedFrom = source;
        const bool opens = kind == 1 || cameras.contains(module);
        s.module = opens ? module : QStringLiteral("Mockgrab");
        s.record = opens ? ProjectSightRecord{module, 0, source} : ProjectSightRecord{s.module, 0, "defacam"};
        sights.push_back(std::move(s));
        return sights.back().view.get();
    }
    QString ModuleOf(CSightView* view) const override { return Find(view)->module; }
    QStringList OtherSightNames(CSightView* view) const override
    {
        QStringList names;
        for (const Sight& s : sights)
            if (s.view.get() != view)
                names << s.view->GetName();
        return names;
    }
    void KeepRecord(CSightView* view, const ProjectSightRecord& stored, const QString& frameFile) override
    {
        Sight* s = const_cast<Sight*>(Find(view));
        s->record = stored;
        s->frameFile = frameFile;
    }

private:
    const Sight* Find(CSightView* view) const
    {
        for (const Sight& s : sights)
            if (s.view.get() == view)
                return &s;
        return nullptr;
    }
};
