<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kestrana::ContentView</name>
    <message numerus="yes">
        <source>%1 pictures</source>
        <translation>
            <numerusform>%1 picture</numerusform>
            <numerusform>%1 pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cameras</source>
        <translation>
            <numerusform>%n camera</numerusform>
            <numerusform>%n cameras</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lenses</source>
        <translation>
            <numerusform>%n lens</numerusform>
            <numerusform>%n lenses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Live Photo clips skipped</source>
        <translation>
            <numerusform>%1 Live Photo clip skipped</numerusform>
            <numerusform>%1 Live Photo clips skipped</numerusform>
        </translation>
    </message>
</context>
</TS>
