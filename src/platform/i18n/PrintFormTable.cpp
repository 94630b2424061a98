/*
 * Holds a report window's texts in three languages as constant rows and hands them out by
 * reference or span. The arrays have static storage, so what the accessors return stays valid for
 * the whole run and nothing is copied. The order of the three texts matters: Translator picks one
 * by language number minus one.
 */
#include "platform/i18n/PrintFormTable.h"

namespace finctb::i18n::printForm {

namespace {

constexpr TextEntry kCaption{"F_Print_Form5", "windowTitle", {"Relatorio", "Reporte", "Report"}};

// A component takes one row per property, so B_Sair appears once for its text and once for its
// hint. The ampersand in a button text marks the shortcut letter.
constexpr TextEntry kComponents[] = {
    {"B_Visualiza", "text", {"&Visualiza", "&Ver", "&View"}},
    {"B_Imprime", "text", {"&Imprime", "&Imprime", "&Print"}},
    {"B_Envia", "text", {"&Envia", "&Envia", "&Send"}},
    {"B_Sair", "text", {"&Sair", "&Salir", "E&xit"}},
    {"B_Visualiza",
     "hint",
     {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"}},
    {"B_Imprime", "hint", {"Imprimir o relatório", "Imprimir el informe", "Print the report"}},
    {"B_Envia", "hint", {"Enviar E-mail", "Enviar correo", "Send E-mail"}},
    {"B_Sair", "hint", {"Fechar a janela", "Cierre la ventana", "Close the window"}},
};

// The second field is a lookup key here, not a property name, and Translator::text compares it
// exactly, case and spaces included.
constexpr TextEntry kDialogCaptionEntries[] = {
    {kDialogCaptions, "Warning", {"Warning", "Advertencia", "Warning"}},
    {kDialogCaptions, "Error", {"Error", "Error", "Error"}},
    {kDialogCaptions, "Information", {"Information", "Información", "Information"}},
    {kDialogCaptions, "Confirm", {"Confirm", "Confirmar", "Confirm"}},
    {kDialogCaptions, "Yes", {"&Yes", "&Sí", "&Yes"}},
    {kDialogCaptions, "No", {"&No", "&No", "&No"}},
    {kDialogCaptions, "OK", {"OK", "OK", "OK"}},
    {kDialogCaptions, "Cancel", {"Cancel", "Cancelar", "Cancel"}},
    {kDialogCaptions, "Abort", {"&Abort", "&Abortar", "&Abort"}},
    {kDialogCaptions, "Retry", {"&Retry", "&Reintente", "&Retry"}},
    {kDialogCaptions, "Ignore", {"&Ignore", "&Pasar por alto", "&Ignore"}},
    {kDialogCaptions, "All", {"&All", "&Todo", "&All"}},
    {kDialogCaptions, "No To All", {"N&o to All", "N&o a todo", "N&o to All"}},
    {kDialogCaptions, "Yes To All", {"Yes to &All", "Sí &a todo", "Yes to &All"}},
    {kDialogCaptions, "Help", {"&Help", "&Ayudar", "&Help"}},
};

} // namespace

const TextEntry& caption()
{
    return kCaption;
}

std::span<const TextEntry> components()
{
    // The span takes its length from the array, so a new row needs no count changed.
    return kComponents;
}

std::span<const TextEntry> dialogCaptions()
{
    return kDialogCaptionEntries;
}

} // namespace finctb::i18n::printForm
