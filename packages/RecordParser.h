#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <exception>
#include <functional>

class TDocumentText;

// One record of a package document as the document holds it: the eleven values in UTF-8,
// unconverted. Only the first element of each name counts.
struct TRawRecord {
    struct TField {
        bool Present = false;
        // It holds something besides text and CDATA sections (an element, a comment...).
        bool Foreign = false;
        QByteArray Value;      // kept only when the parser keeps values
        qint64 ValueBytes = 0; // measured always
    };

    int Number = 0;         // counted from 1, in document order
    bool IsElement = false; // a child of the document element that is no element is a record too
    std::array<TField, 11> Fields;

    qint64 Bytes() const;
};

// Takes a package document apart with libxml2's SAX parser, reading the text piece by piece,
// so that neither the document nor a long value is ever copied whole more than once: time
// and memory grow with the document's size alone. Never loads a DTD, an entity or anything
// from a network: a document with a DTD is refused.
class TRecordParser {
public:
    // The names of the eleven elements, in the order of TRawRecord::Fields.
    static const std::array<const char *, 11> FieldNames;
    static constexpr int TitleField = 5;

    // The records carry their values while all values kept so far take at most keepBytes;
    // beyond that they carry only their sizes (and the start of the title).
    TRecordParser(TDocumentText &text, qint64 keepBytes);

    // Called for each record, in document order, when it is complete.
    std::function<void(TRawRecord &record)> OnRecord;
    // Called after every quarter megabyte of text the parser has taken.
    std::function<void()> OnProgress;
    // Above 0: once the record being read has grown beyond this many bytes, OnTooLong is
    // called with it (without its values), also in the middle of a long value, before the
    // parser has taken the value whole.
    qint64 MaxRecordBytes = 0;
    std::function<void(const TRawRecord &record, qint64 bytes)> OnTooLong;

    // Parses the whole document. Raises EPackageError ("文件受损，无法打开后面的文章！") when
    // it is not well-formed or holds a DTD, and whatever OnRecord, OnProgress or the text
    // raises; parsing stops at the first of these.
    void Run();

    // Whether the document element is EARTICLE.DB; its records are the only ones reported.
    bool IsPackage() const { return FIsPackage; }
    int RecordCount() const { return FRecords; }
    // Whether every record came with its values.
    bool KeptAll() const { return FKeepValues; }

    // For the parser's callbacks only.
    struct TCallbacks;

private:
    void StartElement(const char *localName, bool prefixed);
    void EndElement();
    void Characters(const char *text, int length, bool cdata);
    void Markup(); // a comment or processing instruction
    void EndTextRun();
    void EmitRecord();
    void Fail(std::exception_ptr failure);
    void Keep(TRawRecord::TField &field, const char *text, int length);

    TDocumentText &FText;
    bool FKeepValues;
    qint64 FKeepBytes;
    qint64 FKept = 0;
    void *FContext = nullptr; // the libxml2 parser context while Run() runs
    std::exception_ptr FFailure;
    QString FFirstError;

    int FDepth = 0;
    bool FIsPackage = false;
    int FRecords = 0;
    TRawRecord FRecord;
    int FField = -1; // the field whose element is open, or -1
    // The run of text inside an open field or directly under the document element.
    bool FInText = false;
    bool FTextBlank = true;
    bool FTextCData = false;
    qsizetype FTextStart = 0;
    QList<std::pair<qsizetype, qsizetype>> FBlankRuns; // blank text runs of the open field
    bool FFieldHasCData = false;
    qint64 FSinceProgress = 0;
    qint64 FSinceEvent = 0; // text taken by the parser since it last reported anything
};
