#include "store/BlockModal.h"

#include <QTest>

// The keyed list indexes its keys at the first lookup: whatever order adds and lookups come
// in, a lookup finds the first entry of a key, letter case folded as the list folds it.
class TestHashedList : public QObject {
    Q_OBJECT

private slots:
    void lookupFindsFirstEntryOfKey_data();
    void lookupFindsFirstEntryOfKey();
};

namespace {

std::unique_ptr<TDir> Book(const QString &name) {
    auto book = std::make_unique<TDir>();
    book->Name = name;
    return book;
}

} // namespace

void TestHashedList::lookupFindsFirstEntryOfKey_data() {
    QTest::addColumn<int>("addedBeforeFirstLookup");
    QTest::newRow("every entry added before the first lookup") << 4;
    QTest::newRow("some added after it") << 2;
    QTest::newRow("every entry added after it") << 0;
}

void TestHashedList::lookupFindsFirstEntryOfKey() {
    QFETCH(int, addedBeforeFirstLookup);
    const QStringList names{QStringLiteral("Book"), QStringLiteral("红楼梦"),
                            QStringLiteral("book"), QStringLiteral("Äpfel")};
    TBookList books;
    QList<TDir *> added;
    for (int i = 0; i < names.size(); ++i) {
        if (i == addedBeforeFirstLookup) {
            QCOMPARE(books.Find(QStringLiteral("BOOK")), i > 0 ? added.at(0) : nullptr);
        }
        added.append(books.Add(names.at(i), Book(names.at(i))));
    }
    QCOMPARE(books.Count(), 4);
    QCOMPARE(books.Find(QStringLiteral("bOOK")), added.at(0));
    QCOMPARE(books.Find(QStringLiteral("红楼梦")), added.at(1));
    QCOMPARE(books.Find(QStringLiteral("Äpfel")), added.at(3));
    QCOMPARE(books.Find(QStringLiteral("äpfel")), nullptr); // A-Z only, as the database folds
    QCOMPARE(books.Key(2), QStringLiteral("book"));
    QCOMPARE(books.At(2), added.at(2));
}

QTEST_GUILESS_MAIN(TestHashedList)
#include "test_hashed_list.moc"
