#pragma once

// The JSON of ExportTest's golden exports. Kept out of the test's source file, because moc
// cannot parse raw string literals.
const char lensesJson[] = R"json({
    "app": "Kestrana",
    "exported": "2024-05-01T09:30:00Z",
    "library": "Photos Library",
    "rows": [
        {
            "camera": "Canon EOS R5",
            "families": {
                "normal": 0,
                "selfie": 0,
                "superTele": 0,
                "tele": 5,
                "ultraWide": 0,
                "unknown": 0,
                "wide": 7
            },
            "first": "2022-08-09",
            "last": "2023-01-02",
            "lens": "RF24-105mm F4 L IS USM",
            "pictures": 10,
            "rawStrings": {
                "RF24-105mm F4 L IS USM": 11,
                "RF24-105mm F4L": 1
            },
            "share": 0.25,
            "vendor": "Canon",
            "videos": 2
        },
        {
            "camera": "iPhone 12 Pro",
            "families": {
                "normal": 0,
                "selfie": 0,
                "superTele": 0,
                "tele": 0,
                "ultraWide": 0,
                "unknown": 0,
                "wide": 3
            },
            "first": "",
            "last": "",
            "lens": "Wide 26 mm f/1.6 (4.2 mm)",
            "pictures": 3,
            "rawStrings": {
                "iPhone 12 Pro back triple camera 4.2mm f/1.6": 3
            },
            "share": 0.375,
            "vendor": "Apple",
            "videos": 0
        },
        {
            "camera": "Sigma \"fp\", L",
            "families": {
                "normal": 0,
                "selfie": 0,
                "superTele": 0,
                "tele": 0,
                "ultraWide": 0,
                "unknown": 1,
                "wide": 0
            },
            "first": "",
            "last": "",
            "lens": "No lens data",
            "pictures": 1,
            "rawStrings": {
                "No lens data": 1
            },
            "share": 1,
            "vendor": "Sigma",
            "videos": 0
        }
    ],
    "selection": "All Cameras",
    "source": "files",
    "view": "lenses"
}
)json";

const char familiesJson[] = R"json({
    "app": "Kestrana",
    "exported": "2024-05-01T09:30:00Z",
    "library": "",
    "rows": [
        {
            "family": "wide",
            "name": "Wide",
            "pictures": 30,
            "range": "21 to 35 mm",
            "share": 0.75
        },
        {
            "family": "tele",
            "name": "Tele",
            "pictures": 10,
            "range": "70 to 199 mm",
            "share": 0.25
        }
    ],
    "selection": "Canon",
    "source": "photosDatabase",
    "view": "families"
}
)json";

const char yearsJson[] = R"json({
    "app": "Kestrana",
    "exported": "2024-05-01T09:30:00Z",
    "library": "Photos Library",
    "rows": [
        {
            "pictures": 1,
            "series": {
                "Apple": 1,
                "Canon": 0
            },
            "share": 0.09090909090909091,
            "videos": 0,
            "year": null
        },
        {
            "pictures": 6,
            "series": {
                "Apple": 4,
                "Canon": 2
            },
            "share": 0.5454545454545454,
            "videos": 0,
            "year": 2022
        },
        {
            "pictures": 4,
            "series": {
                "Apple": 0,
                "Canon": 4
            },
            "share": 0.36363636363636365,
            "videos": 1,
            "year": 2021
        }
    ],
    "selection": "All Cameras",
    "source": "files",
    "stackedBy": "vendors",
    "view": "years"
}
)json";
