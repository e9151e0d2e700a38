// Font roles: Segoe UI where it exists (every Windows 10/11), else a TrueType font the
// system has. Wine has no Segoe UI, and its fonts need not be files in C:\Windows\Fonts
// (it also maps the host's fonts), so the fallback asks GDI for the bytes of whatever
// TrueType face it uses for Tahoma.
#include "app/PlatformWin32.h"

#include "ui/Theme.h"

#include <imgui.h>

#include <string>
#include <vector>

namespace {

std::string FontsFolder() {
    wchar_t dir[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    std::wstring path = (n > 0 && n < MAX_PATH) ? std::wstring(dir, n) : std::wstring(L"C:\\Windows");
    path += L"\\Fonts\\";
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The whole TrueType file of an installed face, through GDI; empty when the system
// substitutes a face of another name or has no TrueType data for it.
std::vector<unsigned char> FontBytes(const wchar_t* face, bool bold, bool exactFace) {
    std::vector<unsigned char> bytes;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return bytes;
    HFONT font = CreateFontW(-16, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    if (font != nullptr) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t actual[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, actual);
        if (!exactFace || lstrcmpiW(actual, face) == 0) {
            const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
            if (size != GDI_ERROR && size > 0) {
                bytes.resize(size);
                if (GetFontData(dc, 0, 0, bytes.data(), size) != size) bytes.clear();
            }
        }
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
    return bytes;
}

ImFont* AddFromFile(const std::string& path, float size) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    ImFontConfig cfg = Ui::FontConfig();
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), size, &cfg, Ui::GlyphRanges());
}

ImFont* AddFromSystem(const wchar_t* face, bool bold, float size, bool exactFace = true) {
    std::vector<unsigned char> bytes = FontBytes(face, bold, exactFace);
    if (bytes.empty()) return nullptr;
    // The atlas owns and frees this copy.
    void* data = IM_ALLOC(bytes.size());
    memcpy(data, bytes.data(), bytes.size());
    ImFontConfig cfg = Ui::FontConfig();
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size, &cfg,
                                                       Ui::GlyphRanges());
}

} // namespace

void LoadFonts(float scale) {
    struct Role {
        const char* file;
        bool bold;
    };
    const Role roles[Ui::FontRoleCount] = {
        {"segoeui.ttf", false},
        {"segoeuib.ttf", true},
        {"segoeui.ttf", false},
        {"segoeuib.ttf", true},
    };
    ImGui::GetIO().Fonts->Clear();
    const std::string folder = FontsFolder();
    ImFont* fonts[Ui::FontRoleCount] = {};
    for (int i = 0; i < Ui::FontRoleCount; ++i) {
        const Role& r = roles[i];
        const float size = Ui::FontSizeFor(static_cast<Ui::FontRole>(i), scale);
        fonts[i] = AddFromFile(folder + r.file, size);
        if (fonts[i] == nullptr) fonts[i] = AddFromSystem(L"Segoe UI", r.bold, size);
        if (fonts[i] == nullptr) fonts[i] = AddFromSystem(L"Tahoma", r.bold, size);
        if (fonts[i] == nullptr) fonts[i] = AddFromSystem(L"Tahoma", r.bold, size, false);
    }
    ImFont* any = nullptr;
    for (ImFont* f : fonts) if (any == nullptr && f != nullptr) any = f;
    if (any == nullptr) any = ImGui::GetIO().Fonts->AddFontDefault();
    for (ImFont*& f : fonts) if (f == nullptr) f = any; // a missing role uses a loaded font
    ImGui::GetIO().FontDefault = fonts[Ui::FontBody];
    ImGui::GetIO().Fonts->Build();
    Ui::SetRoleFonts(fonts);
}
