// Windows-1250 bytes, written as octal escapes so that the sources stay ASCII: an octal escape ends after
// three digits and never takes in the letter after it, as a hexadecimal one would ("\xFDch").
#include "DEMO_Texts.h"

namespace Texts {

// Chyba instalace
const char* const InstallError = "Chyba instalace";
// Inicializace...
const char* const Initializing = "Inicializace...";
// Pracovní složka %s je odkazem na jiné místo, a proto nebyla použita
const char* const StagingFolderIsLink =
    "Pracovn\355 slo\236ka %s je odkazem na jin\351 m\355sto, a proto nebyla pou\236ita";
// Pracovní složka %s patří jinému uživateli nebo ji mohou měnit i jiní, a proto nebyla použita
const char* const StagingFolderNotOwn = "Pracovn\355 slo\236ka %s pat\370\355 jin\351mu u\236ivateli nebo ji "
                                        "mohou m\354nit i jin\355, a proto nebyla pou\236ita";
// neúplnou kopii %s nelze smazat
const char* const IncompleteCopyKept = "ne\372plnou kopii %s nelze smazat";
// Program pro úklid nelze zapsat do seznamu programů spouštěných při příštím startu, dočasné kopie ve složce
// %s proto zůstanou na disku.
const char* const CleanerNotRegistered =
    "Program pro \372klid nelze zapsat do seznamu program\371 spou\232t\354n\375ch p\370i "
    "p\370\355\232t\355m "
    "startu, do\350asn\351 kopie ve slo\236ce %s proto z\371stanou na disku.";
// Nelze použít žádnou složku pro dočasné soubory: %s
const char* const NoTemporaryFolder =
    "Nelze pou\236\355t \236\341dnou slo\236ku pro do\350asn\351 soubory: %s";
// Instalační program %s nelze spustit: %s
const char* const CannotStart = "Instala\350n\355 program %s nelze spustit: %s";

} // namespace Texts
