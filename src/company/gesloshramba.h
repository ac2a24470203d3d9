#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// A place for mail passwords outside the database file: the system's credential store.
class GesloShramba {
public:
    virtual ~GesloShramba() = default;

    enum class Izid { Uspeh, NiVnosa, Napaka };
    struct Branje {
        Izid izid = Izid::Napaka;
        QString geslo; // valid with Uspeh
    };

    // Whether a store answers at all (a machine without a Secret Service has none).
    virtual bool dosegljiva() = 0;
    virtual Branje preberi(const QString &kljuc) = 0;
    virtual bool shrani(const QString &kljuc, const QString &geslo) = 0;
    // Removing an entry that does not exist succeeds.
    virtual bool izbrisi(const QString &kljuc) = 0;
};

// The system's credential store through QtKeychain (Secret Service), service "Taborin".
// Each call waits for its job in a local event loop, at most `casovnaOmejitev`, so a hanging
// D-Bus cannot freeze the program. Every UTF-16 code unit is kept as it is.
class KeychainShramba : public GesloShramba {
public:
    explicit KeychainShramba(QString storitev = QStringLiteral("Taborin"),
                             std::chrono::milliseconds casovnaOmejitev = std::chrono::seconds(5));

    bool dosegljiva() override;
    Branje preberi(const QString &kljuc) override;
    bool shrani(const QString &kljuc, const QString &geslo) override;
    bool izbrisi(const QString &kljuc) override;

private:
    QString m_storitev;
    std::chrono::milliseconds m_omejitev;
    std::optional<bool> m_dosegljiva; // probed once
};
