#pragma once

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

// PDF files of a given page tree, a few kilobytes of text as a crafted courseware file from a
// server would be, with a cross-reference stream whose declared size lets the file claim as
// many pages as it likes. Objects marked packed go into a compressed object stream.
class PageTreePdf {
public:
    // Object n + 1 is the n-th added; the first must be the catalog.
    int add(std::string text, bool packed = false)
    {
        objects_.push_back({std::move(text), packed});
        return static_cast<int>(objects_.size());
    }

    std::string bytes(long long declaredSize = 0) const
    {
        std::string pdf = "%PDF-1.5\n";
        const int count = static_cast<int>(objects_.size());
        const int stream = count + 1, xref = count + 2;
        std::vector<std::string> rows(static_cast<size_t>(xref + 1), row(0, 0, 0));
        std::string header, body;
        int index = 0;
        for (int n = 1; n <= count; ++n) {
            const Object& object = objects_[static_cast<size_t>(n - 1)];
            if (object.packed) {
                header += std::to_string(n) + " " + std::to_string(body.size()) + " ";
                body += object.text + "\n";
                rows[static_cast<size_t>(n)] = row(2, static_cast<unsigned>(stream), static_cast<unsigned>(index++));
                continue;
            }
            rows[static_cast<size_t>(n)] = row(1, static_cast<unsigned>(pdf.size()), 0);
            pdf += std::to_string(n) + " 0 obj\n" + object.text + "\nendobj\n";
        }
        std::string packed = compress(header + body);
        rows[static_cast<size_t>(stream)] = row(1, static_cast<unsigned>(pdf.size()), 0);
        pdf += std::to_string(stream) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(index) + " /First " +
               std::to_string(header.size()) + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
               " >>\nstream\n" + packed + "\nendstream\nendobj\n";
        const size_t start = pdf.size();
        rows[static_cast<size_t>(xref)] = row(1, static_cast<unsigned>(start), 0);
        std::string table;
        for (const std::string& r : rows) table += r;
        pdf += std::to_string(xref) + " 0 obj\n<< /Type /XRef /Size " +
               std::to_string(std::max<long long>(declaredSize, xref + 1)) + " /Index [0 " +
               std::to_string(xref + 1) + "] /W [1 4 1] /Root 1 0 R /Length " + std::to_string(table.size()) +
               " >>\nstream\n" + table + "\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
        return pdf;
    }

    // A tree `levels` deep in which each node lists the same child twice: 2^levels pages
    // from levels + 1 objects.
    static std::string repeatedTree(int levels, bool packed = false)
    {
        PageTreePdf pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        long long pages = 1LL << levels;
        for (int level = 0; level < levels; ++level) {
            const int child = 3 + level;
            pdf.add("<< /Type /Pages /Kids [" + std::to_string(child) + " 0 R " + std::to_string(child) +
                        " 0 R] /Count " + std::to_string(pages >> level) + " >>",
                    packed);
        }
        pdf.add("<< /Type /Page /MediaBox [0 0 200 100] >>");
        return pdf.bytes(pages + 16);
    }

    // One node listing `pages` pages of their own.
    static std::string flatTree(int pages)
    {
        PageTreePdf pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
        pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
        for (int i = 0; i < pages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
        return pdf.bytes();
    }

private:
    struct Object {
        std::string text;
        bool packed;
    };
    std::vector<Object> objects_;

    static std::string row(unsigned type, unsigned field2, unsigned field3)
    {
        return {static_cast<char>(type), static_cast<char>(field2 >> 24), static_cast<char>(field2 >> 16),
                static_cast<char>(field2 >> 8), static_cast<char>(field2), static_cast<char>(field3)};
    }

    static std::string compress(const std::string& text)
    {
        uLongf size = compressBound(text.size());
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), Z_BEST_COMPRESSION);
        out.resize(size);
        return out;
    }
};
