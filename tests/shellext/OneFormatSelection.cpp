#include "tests/shellext/OneFormatSelection.h"

#include <shlobj.h>

#include <cstring>
#include <utility>

OneFormatSelection::OneFormatSelection(CLIPFORMAT offered, std::string block, HRESULT given)
    : format(offered), bytes(std::move(block)), answer(given)
{
}

OneFormatSelection::~OneFormatSelection()
{
    if (kept != nullptr) {
        GlobalFree(kept);
    }
}

bool OneFormatSelection::Offers(const FORMATETC* asked) const
{
    return asked != nullptr && asked->cfFormat == format && (asked->tymed & TYMED_HGLOBAL) != 0 &&
           asked->dwAspect == DVASPECT_CONTENT;
}

STDMETHODIMP OneFormatSelection::QueryInterface(REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (!IsEqualIID(interfaceId, IID_IUnknown) && !IsEqualIID(interfaceId, IID_IDataObject)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) OneFormatSelection::AddRef() { return ++references; }

STDMETHODIMP_(ULONG) OneFormatSelection::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

STDMETHODIMP OneFormatSelection::GetData(FORMATETC* asked, STGMEDIUM* medium)
{
    if (medium == nullptr) {
        return E_POINTER;
    }
    if (!Offers(asked)) {
        return DV_E_FORMATETC;
    }
    // Exactly the bytes given: a list that overruns its block must show as one.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    if (FAILED(answer)) {
        if (kept != nullptr) {
            GlobalFree(kept);
        }
        kept = block;
    }
    return answer;
}

STDMETHODIMP OneFormatSelection::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

STDMETHODIMP OneFormatSelection::QueryGetData(FORMATETC* asked) { return Offers(asked) ? S_OK : DV_E_FORMATETC; }

STDMETHODIMP OneFormatSelection::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical)
{
    if (canonical != nullptr) {
        canonical->ptd = nullptr;
    }
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP OneFormatSelection::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

STDMETHODIMP OneFormatSelection::EnumFormatEtc(DWORD, IEnumFORMATETC** formats)
{
    if (formats != nullptr) {
        *formats = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP OneFormatSelection::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP OneFormatSelection::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

STDMETHODIMP OneFormatSelection::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

std::string FileListBlock(const std::wstring& list, bool wide)
{
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = wide ? TRUE : FALSE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    if (wide) {
        block.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    } else {
        const int size =
            WideCharToMultiByte(CP_ACP, 0, list.data(), static_cast<int>(list.size()), nullptr, 0, nullptr, nullptr);
        std::string ansi(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, list.data(), static_cast<int>(list.size()), ansi.data(), size, nullptr, nullptr);
        block += ansi;
    }
    return block;
}
