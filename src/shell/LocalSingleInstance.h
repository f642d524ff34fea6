#pragma once

// One game per user over a local socket in the abstract namespace, named
// "<id>-<uid>". A later launch connects, sends "open-panel" and leaves; the
// first one answers only peers of its own user.

#include "app/SingleInstance.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;

namespace kestrovan {

class LocalSingleInstance final : public QObject, public SingleInstance {
    Q_OBJECT
public:
    static constexpr char openPanelRequest[] = "open-panel";

    explicit LocalSingleInstance(const std::string& id);
    ~LocalSingleInstance() override;

    Outcome start() override;

    const QString& name() const { return name_; }

private:
    void accept();

    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace kestrovan
