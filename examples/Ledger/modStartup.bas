Attribute VB_Name = "modStartup"
Option Explicit

Private Declare Function GetTickCount Lib "kernel32" () As Long

' Starts the application: the shell window, then the main form.
Public Sub Main()
    Dim started As Long
    started = GetTickCount
    mdiShell.Show
    Debug.Print "Started in "; GetTickCount - started; " ms"
End Sub
