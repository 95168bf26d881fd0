#include "packages/RecordParser.h"

#include "app/Const.h"
#include "packages/DocumentText.h"
#include "packages/PackageErrors.h"
#include "packages/PackageFormat.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Window messages are let through after this many bytes of text, however the text is made.
constexpr qint64 ProgressBytes = 256 * 1024;

// Where values are only measured, this much of a title is kept all the same.
constexpr qsizetype TitleBytesKept = 300;

// No network, no DTD loaded, no entity substituted, no messages on stderr (the first error is
// collected for the details instead). The limit of 10 MB on one text is lifted, so that a
// long article comes through; that also lifts the guard against entities that expand without
// end, so a document with a DTD is refused outright (no writer of packages writes one).
constexpr int ParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

[[noreturn]] void Damaged(const QString &details) {
    throw EPackageError(Const::Message(Const::DamagedFile), details);
}

bool IsBlank(const char *text, int length) {
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// A parser context and the document that libxml2 may make under a SAX parser too (a DTD's
// entity or attribute declarations make one), which freeing the context leaves behind.
struct TContextFree {
    void operator()(xmlParserCtxt *context) const {
        if (context->myDoc != nullptr) {
            xmlFreeDoc(context->myDoc);
            context->myDoc = nullptr;
        }
        xmlFreeParserCtxt(context);
    }
};

} // namespace

const std::array<const char *, 11> TRecordParser::FieldNames = {
    PackageFormat::IdElement,          PackageFormat::LanguageElement,
    PackageFormat::EditionNameElement, PackageFormat::GradeElement,
    PackageFormat::TypeElement,        PackageFormat::TitleElement,
    PackageFormat::AuthorElement,      PackageFormat::DirElement,
    PackageFormat::TextElement,        PackageFormat::WordCountElement,
    PackageFormat::UseRateElement};

qint64 TRawRecord::Bytes() const {
    qint64 bytes = 0;
    for (const TField &field : Fields) {
        bytes += field.ValueBytes;
    }
    return bytes;
}

// The C functions libxml2 calls; each hands over to the parser object and keeps exceptions
// out of libxml2's frames.
struct TRecordParser::TCallbacks {
    static TRecordParser &Self(void *context) { return *static_cast<TRecordParser *>(context); }

    template <typename Work> static void Guarded(void *context, Work work) {
        TRecordParser &self = Self(context);
        if (self.FFailure) {
            return;
        }
        self.FSinceEvent = 0;
        try {
            work(self);
        } catch (...) {
            self.Fail(std::current_exception());
        }
    }

    static int Read(void *context, char *buffer, int length) {
        TRecordParser &self = Self(context);
        if (self.FFailure) {
            return -1;
        }
        try {
            const qsizetype read = self.FText.Read(buffer, length);
            self.FSinceProgress += read;
            self.FSinceEvent += read;
            if (self.MaxRecordBytes > 0 && self.FIsPackage && self.FDepth >= 2 &&
                self.FRecord.Bytes() + self.FSinceEvent > self.MaxRecordBytes && self.OnTooLong) {
                self.OnTooLong(self.FRecord, self.FRecord.Bytes() + self.FSinceEvent);
            }
            if (self.FSinceProgress >= ProgressBytes && self.OnProgress) {
                self.FSinceProgress = 0;
                self.OnProgress();
            }
            return static_cast<int>(read);
        } catch (...) {
            // An error of the read is enough to end the parse: stopping the parser from
            // inside its own read frees the buffer that the read is filling.
            if (!self.FFailure) {
                self.FFailure = std::current_exception();
            }
            return -1;
        }
    }

    static void StartElement(void *context, const xmlChar *localName, const xmlChar *prefix,
                             const xmlChar *, int, const xmlChar **, int, int, const xmlChar **) {
        Guarded(context, [&](TRecordParser &self) {
            self.StartElement(reinterpret_cast<const char *>(localName), prefix != nullptr);
        });
    }
    static void EndElement(void *context, const xmlChar *, const xmlChar *, const xmlChar *) {
        Guarded(context, [](TRecordParser &self) { self.EndElement(); });
    }
    static void Characters(void *context, const xmlChar *text, int length) {
        Guarded(context, [&](TRecordParser &self) {
            self.Characters(reinterpret_cast<const char *>(text), length, false);
        });
    }
    static void CData(void *context, const xmlChar *text, int length) {
        Guarded(context, [&](TRecordParser &self) {
            self.Characters(reinterpret_cast<const char *>(text), length, true);
        });
    }
    static void Comment(void *context, const xmlChar *) {
        Guarded(context, [](TRecordParser &self) { self.Markup(); });
    }
    static void Instruction(void *context, const xmlChar *, const xmlChar *) {
        Guarded(context, [](TRecordParser &self) { self.Markup(); });
    }
    static void DocumentType(void *context, const xmlChar *, const xmlChar *, const xmlChar *) {
        Guarded(context, [](TRecordParser &) {
            Damaged(QStringLiteral("文章包不能含有文档类型定义（DTD）"));
        });
    }
    static void Error(void *context, xmlErrorPtr error) {
        TRecordParser &self = Self(context);
        if (self.FFirstError.isEmpty() && error != nullptr && error->level >= XML_ERR_ERROR) {
            self.FFirstError = QStringLiteral("第%1行：%2")
                                   .arg(error->line)
                                   .arg(QString::fromUtf8(error->message).trimmed());
        }
    }
};

TRecordParser::TRecordParser(TDocumentText &text, qint64 keepBytes)
    : FText(text), FKeepValues(keepBytes > 0), FKeepBytes(keepBytes) {}

void TRecordParser::Run() {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &TCallbacks::StartElement;
    sax.endElementNs = &TCallbacks::EndElement;
    sax.characters = &TCallbacks::Characters;
    sax.ignorableWhitespace = &TCallbacks::Characters;
    sax.cdataBlock = &TCallbacks::CData;
    sax.comment = &TCallbacks::Comment;
    sax.processingInstruction = &TCallbacks::Instruction;
    sax.internalSubset = &TCallbacks::DocumentType;
    sax.serror = &TCallbacks::Error;

    const bool utf8 = FText.HandsOutUtf8();
    std::unique_ptr<xmlParserCtxt, TContextFree> context(
        xmlCreateIOParserCtxt(&sax, this, &TCallbacks::Read, nullptr, this,
                              utf8 ? XML_CHAR_ENCODING_UTF8 : XML_CHAR_ENCODING_NONE));
    if (!context) {
        if (FFailure) {
            std::rethrow_exception(FFailure);
        }
        Damaged(QStringLiteral("文档无法解析"));
    }
    // The text handed out in UTF-8 is no longer in the encoding its declaration names.
    xmlCtxtUseOptions(context.get(), ParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0));
    FContext = context.get();
    xmlParseDocument(context.get());
    FContext = nullptr;
    const bool wellFormed = context->wellFormed != 0;
    context.reset();
    if (FFailure) {
        std::rethrow_exception(FFailure);
    }
    if (!wellFormed) {
        Damaged(FFirstError.isEmpty() ? QStringLiteral("文档无法解析") : FFirstError);
    }
}

void TRecordParser::Fail(std::exception_ptr failure) {
    if (!FFailure) {
        FFailure = std::move(failure);
    }
    if (FContext != nullptr) {
        xmlStopParser(static_cast<xmlParserCtxt *>(FContext));
    }
}

void TRecordParser::StartElement(const char *localName, bool prefixed) {
    EndTextRun();
    ++FDepth;
    if (FDepth == 1) {
        FIsPackage = !prefixed && std::strcmp(localName, PackageFormat::RootElement) == 0;
        return;
    }
    if (!FIsPackage) {
        return;
    }
    if (FDepth == 2) {
        FRecord = TRawRecord{};
        FRecord.Number = ++FRecords;
        FRecord.IsElement = true;
    } else if (FDepth == 3) {
        FField = -1;
        for (int i = 0; i < static_cast<int>(FieldNames.size()); ++i) {
            if (std::strcmp(localName, FieldNames[i]) == 0) {
                if (!FRecord.Fields[i].Present) {
                    FField = i;
                    FRecord.Fields[i].Present = true;
                    FFieldHasCData = false;
                    FBlankRuns.clear();
                }
                break;
            }
        }
    } else if (FDepth == 4 && FField >= 0) {
        FRecord.Fields[FField].Foreign = true;
    }
}

void TRecordParser::EndElement() {
    EndTextRun();
    if (FIsPackage && FDepth == 3 && FField >= 0) {
        // Whitespace beside a CDATA section is layout, not part of the value.
        TRawRecord::TField &field = FRecord.Fields[FField];
        if (FFieldHasCData) {
            for (auto run = FBlankRuns.crbegin(); run != FBlankRuns.crend(); ++run) {
                if (run->first < field.Value.size()) {
                    field.Value.remove(run->first, run->second);
                }
                field.ValueBytes -= run->second;
            }
        }
        FBlankRuns.clear();
        FField = -1;
    } else if (FIsPackage && FDepth == 2) {
        EmitRecord();
    }
    --FDepth;
}

void TRecordParser::Characters(const char *text, int length, bool cdata) {
    if (!FIsPackage) {
        return;
    }
    if (FDepth == 1) {
        // Directly under the document element, text that is not layout counts as a record
        // (one that is no element), as any node but whitespace, comments and instructions.
        if (cdata) {
            EndTextRun();
        } else if (!FInText) {
            FInText = true;
            FTextBlank = true;
        }
        if (cdata || (FTextBlank && !IsBlank(text, length))) {
            FTextBlank = false;
            FRecord = TRawRecord{};
            FRecord.Number = ++FRecords;
            EmitRecord();
        }
        return;
    }
    if (FDepth != 3 || FField < 0) {
        return;
    }
    TRawRecord::TField &field = FRecord.Fields[FField];
    if (cdata) {
        EndTextRun();
        FFieldHasCData = true;
    } else if (!FInText) {
        FInText = true;
        FTextBlank = true;
        FTextStart = field.ValueBytes;
    }
    if (!cdata && FTextBlank && !IsBlank(text, length)) {
        FTextBlank = false;
    }
    field.ValueBytes += length;
    Keep(field, text, length);
}

void TRecordParser::Keep(TRawRecord::TField &field, const char *text, int length) {
    FKept += length;
    if (FKeepValues && FKept > FKeepBytes) {
        // Too much to keep: from here on values are measured only, this record's too.
        FKeepValues = false;
        for (int i = 0; i < static_cast<int>(FRecord.Fields.size()); ++i) {
            if (i != TitleField) {
                FRecord.Fields[i].Value = QByteArray();
            }
        }
        FRecord.Fields[TitleField].Value.truncate(TitleBytesKept);
    }
    if (FKeepValues) {
        field.Value.append(text, length);
    } else if (FField == TitleField && field.Value.size() < TitleBytesKept) {
        // The title names the record in a message, even where values are only measured.
        field.Value.append(text, std::min<qsizetype>(length, TitleBytesKept - field.Value.size()));
    }
}

void TRecordParser::Markup() {
    EndTextRun();
    if (FIsPackage && FDepth == 3 && FField >= 0) {
        FRecord.Fields[FField].Foreign = true;
    }
}

void TRecordParser::EndTextRun() {
    if (!FInText) {
        return;
    }
    FInText = false;
    if (FDepth == 3 && FField >= 0 && FTextBlank) {
        const qint64 end = FRecord.Fields[FField].ValueBytes;
        FBlankRuns.append({FTextStart, end - FTextStart});
    }
}

void TRecordParser::EmitRecord() {
    if (OnRecord) {
        OnRecord(FRecord);
    }
    FRecord = TRawRecord{};
}
