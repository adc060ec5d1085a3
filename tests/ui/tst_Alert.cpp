#include "Platform/UI/Alert.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TestAlert : public QObject {
    Q_OBJECT
private slots:
    void returnsTheChosenButton_data();
    void returnsTheChosenButton();
    void outsideWordsStayPlainText();
};

void TestAlert::returnsTheChosenButton_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<std::optional<int>>("expected");

    QTest::newRow("first button") << QStringLiteral("Open") << std::optional(0);
    QTest::newRow("second button") << QStringLiteral("Later") << std::optional(1);
    QTest::newRow("Return: the first is the default")
        << QStringLiteral("Return") << std::optional(0);
    QTest::newRow("Escape: the last answers it") << QStringLiteral("Escape") << std::optional(1);
}

void TestAlert::returnsTheChosenButton() {
    QFETCH(QString, press);
    Alert alert;
    alert.setAlertStyle(Alert::Style::Informational);
    alert.setMessageText(QStringLiteral("Move?"));
    alert.setInformativeText(QStringLiteral("Line one\nLine two"));
    alert.addButton(QStringLiteral("Open"));
    alert.addButton(QStringLiteral("Later"));

    QString shownText;
    QString shownInformation;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        shownInformation = box->informativeText();
        shownIcon = box->icon();
        if (press == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            for (QAbstractButton* button : box->buttons())
                if (button->text() == press)
                    button->click();
    });

    QTEST(alert.runModal(), "expected");
    QCOMPARE(shownText, QStringLiteral("Move?"));
    QCOMPARE(shownInformation, QStringLiteral("Line one\nLine two"));
    QCOMPARE(shownIcon, QMessageBox::Information);
}

// Words from outside (an update feed) must never turn into markup or open links.
void TestAlert::outsideWordsStayPlainText() {
    Alert alert;
    alert.setMessageText(QStringLiteral("<b>Marblequill</b> 9.9"));
    alert.setInformativeText(QStringLiteral("<a href=\"file:///etc/passwd\">notes</a>"));
    QList<QLabel*> labels;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        labels = box->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
        }
        box->buttons().first()->click();
    });
    alert.runModal();
    QVERIFY(labels.size() >= 2);
}

MQ_TEST_MAIN(TestAlert)
#include "tst_Alert.moc"
