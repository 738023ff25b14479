/*
 * Keeps one spelling of each settings key, and for some keys a default beside it. Keys and values
 * are all text, so a reader has to parse numbers and flags itself. Flag defaults come in two
 * forms, "0" for TrackNumsSeparately and "TRUE" for EnableNumberOnFinDocForm, so each must be read
 * in its own form.
 */
#pragma once

// Names of the settings the main program keeps in the database's settings
// store, with the defaults their readers use.

#include <QLatin1StringView>

namespace kvSettingsConst {
using Name = QLatin1StringView;

constexpr Name QueryTimeoutMS{"QueryTimeoutMS"};
constexpr Name QueryTimeoutMSDefault{"35000"};
constexpr Name TrackNumsSeparately{"TrackNumsSeparately"};
constexpr Name TrackNumsSeparatelyDefault{"0"};
// A key without a matching Default constant leaves its reader to decide what a missing entry
// means.
constexpr Name HighNumbersInitialized{"HighNumbersInitialized"};

// One-time data conversions: present (value "TRUE") once done.
constexpr Name CreateNumericNumbersDone{"CreateNumericNumbersDone"};
constexpr Name V2_to_V3_Customer_Notes_Created{"V2_to_V3_Customer_Notes_Created"};
constexpr Name V2_to_V3_High_Numbers_Updated{"V2_to_V3_High_Numbers_Updated"};
constexpr Name V2_to_V3_Vendor_Notes_Created{"V2_to_V3_Vendor_Notes_Created"};
constexpr Name V3_Status_Flags_Created{"V3_Status_Flags_Created"};
constexpr Name ConversionDoneValue{"TRUE"};

constexpr Name LAST_DB_BACKUP_DATE{"LAST_DB_BACKUP_DATE"};
constexpr Name DontAskAboutVersion{"DontAskAboutVersion"};
constexpr Name UseV1MarketLevelRange{"UseV1MarketLevelRange"};
constexpr Name UseV1MarketLevelRangeDefault{"0"};
constexpr Name EnableNumberOnFinDocForm{"EnableNumberOnFinDocForm"};
constexpr Name EnableNumberOnFinDocFormDefault{"TRUE"};
constexpr Name FileAttachmentManagement{"FileAttachmentManagement"};
constexpr Name FileAttachmentManagementDefault{"Inside"};
constexpr Name PluginDisplayList{"PluginDisplayList"};
// This key is stored with spaces, unlike the constant's name; values saved under it are found only
// by this exact text.
constexpr Name PackingSlipTitle{"Packing Slip Title"};
constexpr Name PackingSlipTitleDefault{"Packing Slip"};
constexpr Name WatermarkTextForProofImages{"WatermarkTextForProofImages"};
constexpr Name WatermarkTextForProofImagesDefault{"PROOF"};
} // namespace kvSettingsConst
