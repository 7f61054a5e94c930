#pragma once

#include <string>
#include <vector>

// A complete one-page PDF of the given size in points whose page draws `content` (PDF operators),
// with a correct cross-reference table: a few hundred bytes of text, as a crafted page from a
// server would be.
inline std::string onePagePdf(double width, double height, const std::string& content)
{
    auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
            "] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        std::string field = std::to_string(offset);
        pdf += std::string(10 - field.size(), '0') + field + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// The page of the reported bomb: 10 x 10,000 points, blue above its middle and red below.
inline std::string tallPagePdf()
{
    return onePagePdf(10, 10000, "0 0 1 rg 0 5000 10 5000 re f\n1 0 0 rg 0 0 10 5000 re f");
}
