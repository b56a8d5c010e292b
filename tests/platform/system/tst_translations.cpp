// The texts Qt itself shows are German, started as the game starts.

#include "platform/system/Translations.h"

#include <QApplication>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Reduces an action or button text to its bare words, so that mnemonics and shortcuts don't matter
// to the comparison: "&Kopieren\tStrg+C" loses the ampersand, then everything from the tab on, and
// gives "Kopieren".
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.section(QLatin1Char('\t'), 0, 0);
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editMenuIsGerman();
    void messageBoxButtonsAreGerman();
};

void TestTranslations::initTestCase()
{
    // A skip in initTestCase skips the whole class, so a missing catalogue doesn't count as a
    // failure.
    const QString catalogue = Translations::catalogueFolder() + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(catalogue))
        QSKIP("Qt's German texts (qt6-translations-l10n) are not installed");
}

void TestTranslations::editMenuIsGerman()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("jox"));
    // The caller owns this menu. Declared after edit, it is destroyed before it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *a : menu->actions()) {
        // A separator would add an empty string to the list and upset the comparison.
        if (!a->isSeparator())
            texts << plain(a->text());
    }
    const QStringList german = {
        QStringLiteral("Rückgängig"), QStringLiteral("Wiederherstellen"), QStringLiteral("Ausschneiden"),
        QStringLiteral("Kopieren"), QStringLiteral("Einfügen"), QStringLiteral("Löschen"),
        QStringLiteral("Alles auswählen"),
    };
    // Compares whole lists, so a missing, extra or reordered entry fails as well.
    QCOMPARE(texts, german);
}

void TestTranslations::messageBoxButtonsAreGerman()
{
    // The buttons exist as soon as the box is built, so it needn't be shown.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Mondlandung"), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(plain(box.button(QMessageBox::Cancel)->text()), QStringLiteral("Abbrechen"));
    QCOMPARE(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("Ja"));
    QCOMPARE(plain(box.button(QMessageBox::No)->text()), QStringLiteral("Nein"));
}

// The catalogue is installed the way the game's start-up installs it. The
// game itself refuses to start off screen, so the application is made here.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Must come before qExec: the menu and the box take their texts when the tests build them.
    Translations::installGerman(application);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
