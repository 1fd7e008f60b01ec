' A client of Tessaly.Connect from outside the add-in: VBScript, late-bound through IDispatch.
' Prints one line per failed check and exits with the number of failures.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
  If Not condition Then
    WScript.Echo "FAIL: " & what
    failures = failures + 1
  End If
End Sub

Dim addIn
Set addIn = CreateObject("Tessaly.Connect")
Check addIn.FormDisplayed = False, "FormDisplayed starts False"
addIn.FormDisplayed = True
Check addIn.FormDisplayed = True, "FormDisplayed reads back True"
addIn.Hide
Check addIn.FormDisplayed = False, "Hide sets FormDisplayed to False"
Check addIn.VBInstance Is Nothing, "VBInstance is Nothing before the connection"

Dim caption, item
caption = "Orvik Code Finder"
Set item = addIn.AddToAddInCommandBar(caption)
Check item Is Nothing, "no menu item without the IDE"
Check caption = "Orvik Code Finder", "the caption is left unchanged"

' A failing call: the object is no click source of a menu item.
On Error Resume Next
Set addIn.MenuHandler = addIn
Dim number, description, source
number = Err.Number
description = Err.Description
source = Err.Source
On Error GoTo 0
Check number = 13, "setting MenuHandler to a non-source fails with a type mismatch: " & number
Check description = "Type mismatch", "the error's description: " & description
Check source = "Tessaly.Connect", "the error's source: " & source
Check addIn.MenuHandler Is Nothing, "MenuHandler stays Nothing"

WScript.Echo "checks done, failures: " & failures
WScript.Quit failures
